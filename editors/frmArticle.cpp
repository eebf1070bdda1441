#include "frmArticle.h"

#include "linkeddocument.h"
#include "ui_frmArticle.h"

namespace {

EditorKind ArticleKind()
{
    EditorKind kind = LinkedDocumentKind();
    kind.name = QStringLiteral("Article/Blog");
    kind.activateStatus = QStringLiteral("Article/Blog");
    kind.extension = QStringLiteral(".abd");
    kind.templateName = QStringLiteral("pelmorab.abd");
    return kind;
}

} // namespace

frmArticle::frmArticle()
    : UiForm(ArticleKind())
{
}

void frmArticle::ControlsCreated(QWidget*)
{
    bindControls(LinkedDocumentControls(ui.get()));
}
