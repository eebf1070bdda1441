#include "layer.h"

#include "apptest.h"

#include "app/bootstrap.h"
#include "shell/frmAppMain.h"
#include "shell/pagebrowser.h"
#include "shell/serviceaddress.h"

#include <QLabel>

void PrepareLayer()
{
    Bootstrap(QStringLiteral("PelmorTests"));
}

void ResetLayerSeams()
{
    ResetServicesSeams();
    setServiceBaseForTesting({});
    setPageBrowserFactoryForTesting(nullptr);
    // Pointing the page module back at its place drops the module loaded: only when a test moved it.
    static const QString modulePath = PageBrowserModulePath();
    if (PageBrowserModulePath() != modulePath)
        setPageBrowserModulePathForTesting({});
}

void ResetLayer()
{
    ResetSignInState();
}

frmAppMain& ShowMainWindow()
{
    frmAppMain& main = frmAppMain::instance();
    // No splash: its timer would write into the status strip while a test waits.
    main.Splashed(true);
    main.Show();
    Settle();
    return main;
}

QString AppTest::status()
{
    return frmAppMain::instance().lblStatus()->text();
}
