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
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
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
    // clang-format on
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
