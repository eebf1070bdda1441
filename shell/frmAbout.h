#pragma once

#include "platform/form.h"

namespace Ui {
class frmAbout;
}

// The modal about box: artwork and OK.
class frmAbout : public pl::UiForm<frmAbout, Ui::frmAbout> {
    Q_OBJECT

public:
    frmAbout();

    void OK_Click();

protected:
    void controlsCreated(QWidget*) override;
};
