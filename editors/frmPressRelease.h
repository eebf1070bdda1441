#pragma once

#include "editorform.h"

namespace Ui {
class frmPressRelease;
}

// The press-release editor (.prd documents).
class frmPressRelease : public pl::UiForm<frmPressRelease, Ui::frmPressRelease, EditorForm> {
    Q_OBJECT

public:
    frmPressRelease();

protected:
    void controlsCreated(QWidget*) override;
};
