#pragma once

#include "pagewindow.h"

namespace Ui {
class frmFeedbacks;
}

class frmFeedbacks : public PageWindow {
    Q_OBJECT

public:
    frmFeedbacks();
    ~frmFeedbacks() override;
    static frmFeedbacks& instance();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;

private:
    Ui::frmFeedbacks* ui = nullptr;
};
