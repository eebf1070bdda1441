#include "frmSocialNetworkAccounts.h"

#include "ui_frmSocialNetworkAccounts.h"

frmSocialNetworkAccounts::frmSocialNetworkAccounts()
    : PageWindow(QStringLiteral("frmSocialNetworkAccounts"), QStringLiteral("social-accounts.php?memid="))
{
}

frmSocialNetworkAccounts::~frmSocialNetworkAccounts()
{
    delete ui;
}

frmSocialNetworkAccounts& frmSocialNetworkAccounts::instance()
{
    return pl::Forms::get<frmSocialNetworkAccounts>(QStringLiteral("frmSocialNetworkAccounts"));
}

QWidget* frmSocialNetworkAccounts::CreateControls()
{
    auto* window = new QWidget;
    ui = new Ui::frmSocialNetworkAccounts;
    ui->setupUi(window);
    attachControls(ui->wbSocialNetwork, ui->Close);
    return window;
}

void frmSocialNetworkAccounts::ControlsDestroyed()
{
    delete ui;
    ui = nullptr;
    PageWindow::ControlsDestroyed();
}
