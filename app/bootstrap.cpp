#include "bootstrap.h"

#include "editors/editorform.h"

#include <QCoreApplication>

void bootstrap(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    addDocumentEditors();
}
