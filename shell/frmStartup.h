#pragma once

#include "platform/form.h"

class QTimer;
class QWidget;
class WSExchange;

namespace Ui {
class frmStartup;
}

// The window the member's work begins with: sign in, sign up, work offline or leave. Each
// showing after an unload starts afresh.
class frmStartup : public pl::Form {
    Q_OBJECT

public:
    frmStartup();
    ~frmStartup() override;
    static frmStartup& instance();

    // Handlers.
    void cmdSignin_Click();
    void cmdSignup_Click();
    void cmdWorkOffline_Click();
    void cmdExit_Click();
    void wbWSLogin_NavigateComplete2();
    void wbWSRegister_NavigateComplete2();
    void tmrLoginTimeout_Timer();
    void tmrRegisterTimeout_Timer();
    void txtEmail_GotFocus();
    void txtPassword_GotFocus();
    void frmSignIn_DblClick();
    void frmSignUp_DblClick();
    void PressRelease_MouseMove(int index);
    void Form_MouseMove();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mGetLoginResponseData();
    void mGetRegisterResponseData();
    // A failed field check: coloured box, message, focus.
    void refuse(QWidget* box, const QString& message);
    bool enterPressed(QObject* watched);

    Ui::frmStartup* ui = nullptr;
    QTimer* tmrLoginTimeout = nullptr;
    QTimer* tmrRegisterTimeout = nullptr;
    WSExchange* wbWSLogin = nullptr;
    WSExchange* wbWSRegister = nullptr;
    qint16 mintTimeoutCounter = 0;
    bool mboolExiting = false;
};
