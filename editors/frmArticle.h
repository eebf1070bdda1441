#pragma once

#include "editorform.h"

namespace Ui {
class frmArticle;
}

// The article and blog editor (.abd documents).
class frmArticle : public pl::UiForm<frmArticle, Ui::frmArticle, EditorForm> {
    Q_OBJECT

public:
    frmArticle();

protected:
    void controlsCreated(QWidget*) override;
};
