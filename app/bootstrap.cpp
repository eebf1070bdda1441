#include "bootstrap.h"

#include "editors/editorform.h"

#include <QCoreApplication>

void Bootstrap(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    AddDocumentEditors();
}
