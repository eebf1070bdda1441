#pragma once

#include "platform/form.h"
#include "wsexchange.h"

class QWidget;

namespace Ui {
class frmStartup;
}

// The window the member's work begins with: sign in, sign up, work offline or leave. Each
// showing after an unload starts afresh.
class frmStartup : public pl::UiForm<frmStartup, Ui::frmStartup> {
    Q_OBJECT

public:
    frmStartup();

    // Handlers.
    void cmdSignin_Click();
    void cmdSignup_Click();
    void cmdWorkOffline_Click();
    void cmdExit_Click();
    void wbWSLogin_NavigateComplete2();
    void wbWSRegister_NavigateComplete2();
    void tmrLoginTimeout_Timer();
    void tmrRegisterTimeout_Timer();
    void txtEmail_Change();
    void txtPassword_Change();
    void txtFirstName_Change();
    void txtLastName_Change();
    void txtUserEmail_Change();
    void txtUserPassword_Change();
    void cboCountry_Change();
    void cboCountry_Click();
    void txtEmail_GotFocus();
    void txtPassword_GotFocus();
    // KeyAscii: the character code of the key (13 for Enter).
    void txtEmail_KeyPress(int KeyAscii);
    void txtPassword_KeyPress(int KeyAscii);
    void txtFirstName_KeyPress(int KeyAscii);
    void txtLastName_KeyPress(int KeyAscii);
    void cboCountry_KeyPress(int KeyAscii);
    void txtUserEmail_KeyPress(int KeyAscii);
    void txtUserPassword_KeyPress(int KeyAscii);
    void frmSignIn_DblClick();
    void frmSignUp_DblClick();
    void PressRelease1_MouseMove();
    void PressRelease2_MouseMove();
    void PressRelease3_MouseMove();
    void PressRelease4_MouseMove();
    void PressRelease5_MouseMove();
    void Form_MouseMove();

protected:
    void controlsCreated(QWidget* window) override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void mGetLoginResponseData();
    void mGetRegisterResponseData();
    // A failed field check: coloured box, message, focus.
    void refuse(QWidget* box, const QString& message);
    // The label under the mouse (1 to 5) bold, the others regular; 0: all regular.
    void boldPressRelease(int index);

    QPointer<WSExchange> wbWSLogin;
    QPointer<WSExchange> wbWSRegister;
    // Both exchanges count on it.
    WSTickCounter mintTimeoutCounter;
    bool mboolExiting = false;
};
