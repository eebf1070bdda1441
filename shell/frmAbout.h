#pragma once

#include "platform/form.h"

namespace Ui {
class frmAbout;
}

// The modal about box: artwork and OK.
class frmAbout : public pl::Form {
    Q_OBJECT

public:
    frmAbout();
    ~frmAbout() override;
    static frmAbout& instance();

    void OK_Click();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;

private:
    Ui::frmAbout* ui = nullptr;
};
