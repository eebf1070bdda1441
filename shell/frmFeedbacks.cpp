#include "frmFeedbacks.h"

#include "ui_frmFeedbacks.h"

frmFeedbacks::frmFeedbacks()
    : UiForm(QStringLiteral("feedback.php?memid="))
{
}

void frmFeedbacks::ControlsCreated(QWidget*)
{
    attachControls(ui->wbSocialNetwork, ui->Close);
}
