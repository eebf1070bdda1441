#include "layer.h"

#include "apptest.h"
#include "mainwindow.h"

#include "app/bootstrap.h"
#include "editors/documenteditors.h"
#include "services/serviceaddress.h"
#include "shell/frmAppMain.h"
#include "shell/pagebrowser.h"
#include "shell/wsexchange.h"

#include <QLabel>

void prepareLayer()
{
    bootstrap(QStringLiteral("PelmorTests"));
}

void resetLayerSeams()
{
    resetServicesSeams();
    setServiceBaseForTesting({});
    frmAppMain::setDocumentEditors(documentEditor);
    WSExchange::setLateReplyGraceForTesting(0);
    setPageBrowserFactoryForTesting(nullptr);
    // Pointing the page module back at its place drops the module loaded: only when a test moved it.
    static const QString modulePath = pageBrowserModulePath();
    if (pageBrowserModulePath() != modulePath)
        setPageBrowserModulePathForTesting({});
}

void resetLayer()
{
    resetSignInState();
}

frmAppMain& showMainWindow()
{
    frmAppMain& main = frmAppMain::instance();
    // No splash: its timer would write into the status strip while a test waits.
    main.Splashed(true);
    main.Show();
    settle();
    return main;
}

QString AppTest::status()
{
    return appMain::lblStatus()->text();
}
