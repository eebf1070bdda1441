#include "frmArticle.h"

#include "linkeddocument.h"
#include "ui_frmArticle.h"

namespace {

EditorKind ArticleKind()
{
    EditorKind kind;
    kind.activateStatus = QStringLiteral("Article/Blog");
    kind.newCaption = QStringLiteral("Article/Blog - New Article/Blog");
    kind.newStatus = QStringLiteral("Creating article/blog...");
    kind.captionPrefix = QStringLiteral("Article/Blog - ");
    kind.extension = QStringLiteral(".abd");
    kind.templateName = QStringLiteral("pelmorab.abd");
    kind.openTitle = QStringLiteral("Open Article/Blog");
    kind.filter = QStringLiteral("Article/Blog File (*.abd)|*.abd");
    kind.openFlags = pl::cdlOFNNoChangeDir | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist;
    kind.saveTitle = QStringLiteral("Save Article/Blog");
    kind.pictureFlags = pl::cdlOFNHideReadOnly | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist | pl::cdlOFNExplorer;
    kind.readsOwner = true;
    kind.openOrder = QStringList{"category", "title", "content", "mkeyword", "mdescription", "contactname",
                                 "position", "company", "email", "country", "website", "contactno", "logo"};
    kind.saveOrder = QStringList{"memberid", "title", "category", "content", "mkeyword", "mdescription",
                                 "contactname", "position", "company", "email", "country", "website",
                                 "contactno", "logo"};
    kind.cdataElements = QStringList{"memberid", "title", "content", "company"};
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
