#pragma once

#include "platform/form.h"
#include "wsexchange.h"

class QLineEdit;
class QWidget;

namespace Ui {
class frmChangePassword;
}

// The modal dialog in which the signed-in member changes the password.
class frmChangePassword : public pl::UiForm<frmChangePassword, Ui::frmChangePassword> {
    Q_OBJECT

public:
    frmChangePassword();

    // Handlers.
    void Current_GotFocus();
    void New_GotFocus();
    void Confirm_GotFocus();
    void Change_Click();
    void Cancel_Click();
    void ChangePasswordTimeout_Timer();
    void wbWSChangePassword_NavigateComplete2();

protected:
    void controlsCreated(QWidget* window) override;
    void Form_Activate() override;

private:
    void mGetResponseData();

    QPointer<WSExchange> wbWSChangePassword;
    WSTickCounter mintTimeoutCounter;
};
