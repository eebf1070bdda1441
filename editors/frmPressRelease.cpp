#include "frmPressRelease.h"

#include "linkeddocument.h"
#include "ui_frmPressRelease.h"

namespace {

EditorKind pressReleaseKind()
{
    EditorKind kind = linkedDocumentKind();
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
    Controls controls = linkedDocumentControls(ui.get());
    controls.AboutUs = ui->AboutUs;
    controls.clearedByNew.insert(controls.clearedByNew.indexOf(ui->Content), ui->Summary);
    controls.clearedByNew.insert(controls.clearedByNew.indexOf(ui->AuthorName), ui->AboutUs);
    controls.contentTests = {ui->Category, ui->Title, ui->Summary, ui->Content};
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    controls.elements = {
        // element       control              text   read write
        {"memberid",     nullptr,             cdata, 1,   1},
        {"category",     ui->Category,        plain, 2,   3},
        {"title",        ui->Title,           cdata, 3,   2},
        {"description",  ui->Summary,         cdata, 4,   4},
        {"content",      ui->Content,         cdata, 5,   5},
        {"mkeyword",     ui->MetaKeyword,     plain, 6,   6},
        {"mdescription", ui->MetaDescription, plain, 7,   7},
        {"contactname",  ui->AuthorName,      plain, 8,   8},
        {"position",     ui->Position,        plain, 9,   9},
        {"company",      ui->Company,         cdata, 10,  10},
        {"aboutus",      ui->AboutUs,         cdata, 11,  11},
        {"email",        ui->Email,           plain, 12,  12},
        {"country",      ui->Country,         plain, 13,  13},
        {"website",      ui->Website,         plain, 14,  14},
        {"contactno",    ui->ContactNumber,   plain, 15,  15},
        {"logo",         ui->LogoFileName,    plain, 16,  16, ui->Logo},
    };
    // clang-format on
    bindControls(controls);
}
