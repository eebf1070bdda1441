#pragma once

#include "platform/form.h"

class QTimer;

namespace Ui {
class frmSplash;
}

// The picture shown once at start: five timed progress texts, then it tells the main window
// it has run and closes.
class frmSplash : public pl::UiForm<frmSplash, Ui::frmSplash> {
    Q_OBJECT

public:
    frmSplash();

    // Handlers.
    void Starter_Timer();
    void Form_DblClick();

protected:
    void controlsCreated(QWidget* window) override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    QPointer<QTimer> Starter;
    int mintStage = 0;
};
