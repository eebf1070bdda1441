#pragma once

#include "pagewindow.h"

namespace Ui {
class frmSocialNetworkAccounts;
}

class frmSocialNetworkAccounts : public PageWindow {
    Q_OBJECT

public:
    frmSocialNetworkAccounts();
    ~frmSocialNetworkAccounts() override;
    static frmSocialNetworkAccounts& instance();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;

private:
    Ui::frmSocialNetworkAccounts* ui = nullptr;
};
