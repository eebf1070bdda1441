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
    Controls c = linkedDocumentControls(ui.get());
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    c.elements = {
        // element       control              text   read write
        {"memberid",     nullptr,             cdata, 1,   1},
        {"category",     ui->Category,        plain, 2,   3},
        {"title",        ui->Title,           cdata, 3,   2},
        {"content",      ui->Content,         cdata, 4,   4},
        {"mkeyword",     ui->MetaKeyword,     plain, 5,   5},
        {"mdescription", ui->MetaDescription, plain, 6,   6},
        {"contactname",  ui->AuthorName,      plain, 7,   7},
        {"position",     ui->Position,        plain, 8,   8},
        {"company",      ui->Company,         cdata, 9,   9},
        {"email",        ui->Email,           plain, 10,  10},
        {"country",      ui->Country,         plain, 11,  11},
        {"website",      ui->Website,         plain, 12,  12},
        {"contactno",    ui->ContactNumber,   plain, 13,  13},
        {"logo",         ui->LogoFileName,    plain, 14,  14, ui->Logo},
    };
    // clang-format on
    bindControls(c);
}
