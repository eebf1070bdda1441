#include "registereditors.h"

#include "platform/form.h"

void RegisterEditorForms()
{
}
