#include "bootstrap.h"

#include "editors/documenteditors.h"
#include "shell/frmAppMain.h"

#include <QCoreApplication>

void bootstrap(const QString& applicationName)
{
    QCoreApplication::setApplicationName(applicationName);
    // The shell and the editors know nothing of each other: the tree menu gets its editors here.
    addDocumentEditors();
    frmAppMain::setDocumentEditors(documentEditor);
}
