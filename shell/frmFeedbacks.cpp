#include "frmFeedbacks.h"

#include "ui_frmFeedbacks.h"

frmFeedbacks::frmFeedbacks()
    : UiForm(QStringLiteral("feedback.php?memid="))
{
}

void frmFeedbacks::controlsCreated(QWidget*)
{
    attachControls(ui->wbSocialNetwork, ui->Close);
}
