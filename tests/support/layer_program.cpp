#include "layer.h"

#include "apptest.h"

#include "app/bootstrap.h"
#include "shell/frmAppMain.h"

#include <QLabel>

void PrepareLayer()
{
    Bootstrap(QStringLiteral("PelmorTests"));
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
