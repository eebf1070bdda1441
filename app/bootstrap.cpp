#include "bootstrap.h"

#include "editors/registereditors.h"
#include "shell/registerforms.h"

#include <QCoreApplication>

void Bootstrap(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    RegisterShellForms();
    RegisterEditorForms();
}
