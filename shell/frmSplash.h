#pragma once

#include "platform/form.h"

class QTimer;

namespace Ui {
class frmSplash;
}

// The picture shown once at start: five timed progress texts, then it tells the main window
// it has run and closes.
class frmSplash : public pl::Form {
    Q_OBJECT

public:
    frmSplash();
    ~frmSplash() override;
    static frmSplash& instance();

    // Handlers.
    void Starter_Timer();
    void Form_DblClick();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;
    void Form_Load() override;
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::frmSplash* ui = nullptr;
    QTimer* Starter = nullptr;
    int mintStage = 0;
};
