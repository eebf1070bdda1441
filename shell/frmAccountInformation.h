#pragma once

#include "platform/form.h"
#include "wsexchange.h"

class QLabel;
class QWidget;

namespace Ui {
class AccountInformationWindow;
}

// The member's profile as the last sign-in left it, and its update on the service.
class frmAccountInformation : public pl::UiForm<frmAccountInformation, Ui::AccountInformationWindow> {
    Q_OBJECT

public:
    frmAccountInformation();

    // The heading label; reaching it loads the window (the sign-in sets it before showing).
    QLabel* Heading();

    // Handlers.
    void OpenLogo_Click();
    void ClearLogo_Click();
    void Update_Click();
    void Close_Click();
    void tmrUpdateTimeout_Timer();
    void wbWSAccount_NavigateComplete2();
    void Heading_DblClick();

protected:
    void controlsCreated(QWidget* window) override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void mGetRegisterResponseData();

    QPointer<WSExchange> wbWSAccount;
    // What the logo dialog proposes: the path last chosen in it, until the window unloads.
    QString m_dialogFile;
    WSTickCounter mintTimeoutCounter;
};
