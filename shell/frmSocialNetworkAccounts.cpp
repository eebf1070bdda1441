#include "frmSocialNetworkAccounts.h"

#include "ui_frmSocialNetworkAccounts.h"

frmSocialNetworkAccounts::frmSocialNetworkAccounts()
    : UiForm(QStringLiteral("social-accounts.php?memid="))
{
}

void frmSocialNetworkAccounts::ControlsCreated(QWidget*)
{
    attachControls(ui->wbSocialNetwork, ui->Close);
}
