#include "frmArticle.h"

#include "linkeddocument.h"
#include "ui_frmArticle.h"

namespace {

EditorKind articleKind()
{
    EditorKind kind;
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
    Controls c = linkedDocumentControls(ui.get());
    const ContactBlock* contact = ui->contactBlock;
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    c.elements = {
        // element       control                 text   read write
        {"memberid",     nullptr,                cdata, 1,   1},
        {"category",     ui->Category,           plain, 2,   3},
        {"title",        ui->Title,              cdata, 3,   2},
        {"content",      ui->Content,            cdata, 4,   4},
        {"mkeyword",     ui->MetaKeyword,        plain, 5,   5},
        {"mdescription", ui->MetaDescription,    plain, 6,   6},
        {"contactname",  contact->AuthorName,    plain, 7,   7},
        {"position",     contact->Position,      plain, 8,   8},
        {"company",      contact->Company,       cdata, 9,   9},
        {"email",        contact->Email,         plain, 10,  10},
        {"country",      contact->Country,       plain, 11,  11},
        {"website",      contact->Website,       plain, 12,  12},
        {"contactno",    contact->ContactNumber, plain, 13,  13},
        {"logo",         contact->LogoFileName,  plain, 14,  14, contact->Logo},
    };
    // clang-format on
    bindControls(c);
}
