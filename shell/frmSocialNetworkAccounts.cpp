#include "frmSocialNetworkAccounts.h"

#include "ui_frmSocialNetworkAccounts.h"

frmSocialNetworkAccounts::frmSocialNetworkAccounts()
    : UiForm(QStringLiteral("social-accounts.php?memid="))
{
}

void frmSocialNetworkAccounts::controlsCreated(QWidget*)
{
    attachControls(ui->wbSocialNetwork, ui->Close);
}
