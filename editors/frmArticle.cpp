#include "frmArticle.h"

#include "linkeddocument.h"
#include "ui_frmArticle.h"

namespace {

EditorKind articleKind()
{
    EditorKind kind = linkedDocumentKind();
    kind.name = QStringLiteral("Article/Blog");
    kind.activateStatus = QStringLiteral("Article/Blog");
    kind.extension = QStringLiteral(".abd");
    kind.templateName = QStringLiteral("pelmorab.abd");
    return kind;
}

} // namespace

frmArticle::frmArticle()
    : UiForm(articleKind())
{
}

void frmArticle::controlsCreated(QWidget*)
{
    bindControls(linkedDocumentControls(ui.get()));
}
