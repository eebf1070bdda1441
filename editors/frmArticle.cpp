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
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    kind.schema = {
        // element       control            text   read write
        {"memberid",     nullptr,           cdata, 1,   1},
        {"category",     "Category",        plain, 2,   3},
        {"title",        "Title",           cdata, 3,   2},
        {"content",      "Content",         cdata, 4,   4},
        {"mkeyword",     "MetaKeyword",     plain, 5,   5},
        {"mdescription", "MetaDescription", plain, 6,   6},
        {"contactname",  "AuthorName",      plain, 7,   7},
        {"position",     "Position",        plain, 8,   8},
        {"company",      "Company",         cdata, 9,   9},
        {"email",        "Email",           plain, 10,  10},
        {"country",      "Country",         plain, 11,  11},
        {"website",      "Website",         plain, 12,  12},
        {"contactno",    "ContactNumber",   plain, 13,  13},
        {"logo",         "LogoFileName",    plain, 14,  14, "Logo"},
    };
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
