#include "frmChangePassword.h"

#include "frmAppMain.h"
#include "ui_frmChangePassword.h"
#include "wsexchange.h"

#include "platform/controlevents.h"
#include "platform/msgbox.h"
#include "services/modForm.h"
#include "services/modPelmor.h"

#include <QTimer>

namespace {

WSSetup changePasswordSetup()
{
    WSSetup s;
    s.name = QStringLiteral("wbWSChangePassword");
    s.timerName = QStringLiteral("ChangePasswordTimeout");
    s.script = QStringLiteral("ws-changepassword.php");
    s.startStatus = QStringLiteral("Sending request for change password...");
    s.progressText = QStringLiteral("Sending request for change password... ");
    s.timeoutStatus = QStringLiteral("Unable to send request due to internet connection time out.");
    s.limit = 20;
    s.startCount = 1;
    s.parserName = QStringLiteral("mGetResponseData");
    return s;
}

WSSteps changePasswordSteps()
{
    WSSteps steps;
    steps.beforeErrorReport = [] { setStatus(QStringLiteral("An error occured during update.")); };
    return steps;
}

} // namespace

frmChangePassword::frmChangePassword()
    : UiForm(Kind::Dialog)
{
}

void frmChangePassword::controlsCreated(QWidget* w)
{
    wbWSChangePassword = new WSExchange(*this, changePasswordSetup(), changePasswordSteps(), mintTimeoutCounter, w);
    wbWSChangePassword->setViews(nullptr, ui->wbWSChangePasswordPage);

    connect(ui->Change, &QPushButton::clicked, this, &frmChangePassword::Change_Click);
    connect(ui->Cancel, &QPushButton::clicked, this, &frmChangePassword::Cancel_Click);
    connect(wbWSChangePassword->timer(), &QTimer::timeout, this, &frmChangePassword::ChangePasswordTimeout_Timer);
    connect(wbWSChangePassword, &WSExchange::NavigateComplete2, this,
            &frmChangePassword::wbWSChangePassword_NavigateComplete2);
    pl::onGotFocus(ui->Current, [this] { Current_GotFocus(); });
    pl::onGotFocus(ui->New, [this] { New_GotFocus(); });
    pl::onGotFocus(ui->Confirm, [this] { Confirm_GotFocus(); });
}

void frmChangePassword::Form_Activate()
{
    ui->Current->setFocus();
}

void frmChangePassword::Current_GotFocus()
{
    selectFirst100(ui->Current);
}

void frmChangePassword::New_GotFocus()
{
    selectFirst100(ui->New);
}

void frmChangePassword::Confirm_GotFocus()
{
    selectFirst100(ui->Confirm);
}

void frmChangePassword::Change_Click()
{
    if (Trim(ui->Current->text()).isEmpty()) {
        inform(QStringLiteral("Please enter your current password."));
        if (ui)
            ui->Current->setFocus();
        return;
    }
    if (Trim(ui->Confirm->text()) != Trim(ui->New->text())) {
        inform(QStringLiteral("The password was not correctly confirmed. Please ensure that the new password and "
                              "confirmation match exactly."));
        if (!ui)
            return;
        ui->Confirm->clear();
        ui->New->setFocus();
        return;
    }
    wbWSChangePassword->send({{QStringLiteral("memid"), gstrMemberID},
                              {QStringLiteral("current"), ui->Current->text()},
                              {QStringLiteral("new_password"), ui->New->text()}});
}

void frmChangePassword::Cancel_Click()
{
    Unload();
}

void frmChangePassword::ChangePasswordTimeout_Timer()
{
    wbWSChangePassword->tick();
}

void frmChangePassword::wbWSChangePassword_NavigateComplete2()
{
    // ChangePasswordTimeout goes off on every completion, whether a code can be read or not.
    wbWSChangePassword->timer()->stop();
    mGetResponseData();
}

void frmChangePassword::mGetResponseData()
{
    wbWSChangePassword->parseReply([this](const QString& code, const WSReply&) {
        if (code == QLatin1String("1")) {
            setStatus(QStringLiteral("Password has been changed successfully"));
            inform(QStringLiteral("Password has been changed successfully."));
            if (!IsLoaded())
                return;
            // Back to the start window for a sign-in with the new password; the member stays
            // signed in meanwhile.
            frmAppMain::instance().backToStartWindow();
            Unload();
        } else if (code == QLatin1String("2")) {
            setStatus(QStringLiteral("Member ID is invalid, please register first."));
            inform(QStringLiteral("Member ID is invalid, please register first."));
        } else if (code == QLatin1String("3")) {
            setStatus(QStringLiteral("Current password is incorrect."));
            inform(QStringLiteral("Current password is incorrect."));
            if (ui)
                ui->Current->setFocus();
        } else if (code == QLatin1String("4")) {
            setStatus(QStringLiteral("An unknown error occured during update"));
            inform(QStringLiteral("An unknown error occured during update."));
        }
    });
}
