#pragma once

#include "editorform.h"

namespace Ui {
class frmArticle;
}

// The article and blog editor (.abd documents).
class frmArticle : public EditorForm {
    Q_OBJECT

public:
    frmArticle();
    ~frmArticle() override;
    static frmArticle& instance();

protected:
    QWidget* CreateControls() override;
    void ControlsDestroyed() override;

private:
    Ui::frmArticle* ui = nullptr;
};
