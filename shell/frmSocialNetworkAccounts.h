#pragma once

#include "pagewindow.h"

namespace Ui {
class frmSocialNetworkAccounts;
}

class frmSocialNetworkAccounts : public pl::UiForm<frmSocialNetworkAccounts, Ui::frmSocialNetworkAccounts, PageWindow> {
    Q_OBJECT

public:
    frmSocialNetworkAccounts();

protected:
    void controlsCreated(QWidget*) override;
};
