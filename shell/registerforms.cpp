#include "registerforms.h"

#include "frmAppMain.h"

void RegisterShellForms()
{
    pl::Forms::registerForm(QStringLiteral("frmAppMain"), [] { return new frmAppMain; });
}
