#include "frmPressRelease.h"

#include "linkeddocument.h"
#include "ui_frmPressRelease.h"

namespace {

EditorKind pressReleaseKind()
{
    EditorKind kind;
    kind.name = QStringLiteral("Press Release");
    kind.activateStatus = QStringLiteral("Press release");
    kind.extension = QStringLiteral(".prd");
    kind.templateName = QStringLiteral("pelmorpr.prd");
    return kind;
}

} // namespace

frmPressRelease::frmPressRelease()
    : UiForm(pressReleaseKind())
{
}

void frmPressRelease::controlsCreated(QWidget*)
{
    Controls c = linkedDocumentControls(ui.get());
    const ContactBlock* contact = ui->contactBlock;
    c.clearedByNew.insert(c.clearedByNew.indexOf(ui->Content), ui->Summary);
    c.clearedByNew.insert(c.clearedByNew.indexOf(contact->AuthorName), contact->AboutUs);
    c.contentTests = {ui->Category, ui->Title, ui->Summary, ui->Content};
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    c.elements = {
        // element       control                 text   read write
        {"memberid",     nullptr,                cdata, 1,   1},
        {"category",     ui->Category,           plain, 2,   3},
        {"title",        ui->Title,              cdata, 3,   2},
        {"description",  ui->Summary,            cdata, 4,   4},
        {"content",      ui->Content,            cdata, 5,   5},
        {"mkeyword",     ui->MetaKeyword,        plain, 6,   6},
        {"mdescription", ui->MetaDescription,    plain, 7,   7},
        {"contactname",  contact->AuthorName,    plain, 8,   8},
        {"position",     contact->Position,      plain, 9,   9},
        {"company",      contact->Company,       cdata, 10,  10},
        {"aboutus",      contact->AboutUs,       cdata, 11,  11},
        {"email",        contact->Email,         plain, 12,  12},
        {"country",      contact->Country,       plain, 13,  13},
        {"website",      contact->Website,       plain, 14,  14},
        {"contactno",    contact->ContactNumber, plain, 15,  15},
        {"logo",         contact->LogoFileName,  plain, 16,  16, contact->Logo},
    };
    // clang-format on
    bindControls(c);
}
