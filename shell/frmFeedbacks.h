#pragma once

#include "pagewindow.h"

namespace Ui {
class frmFeedbacks;
}

class frmFeedbacks : public pl::UiForm<frmFeedbacks, Ui::frmFeedbacks, PageWindow> {
    Q_OBJECT

public:
    frmFeedbacks();

protected:
    void controlsCreated(QWidget*) override;
};
