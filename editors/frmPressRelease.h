#pragma once

#include "editorform.h"

namespace Ui {
class frmPressRelease;
}

// The press-release editor (.prd documents).
class frmPressRelease : public EditorForm {
    Q_OBJECT

public:
    frmPressRelease();
    ~frmPressRelease() override;
    static frmPressRelease& instance();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;

private:
    Ui::frmPressRelease* ui = nullptr;
};
