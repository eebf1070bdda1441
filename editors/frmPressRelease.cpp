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
    // The owner is read first; the save writes the title before the category.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    kind.schema = {
        // element       control            text   read write
        {"memberid",     nullptr,           cdata, 1,   1},
        {"category",     "Category",        plain, 2,   3},
        {"title",        "Title",           cdata, 3,   2},
        {"description",  "Summary",         cdata, 4,   4},
        {"content",      "Content",         cdata, 5,   5},
        {"mkeyword",     "MetaKeyword",     plain, 6,   6},
        {"mdescription", "MetaDescription", plain, 7,   7},
        {"contactname",  "AuthorName",      plain, 8,   8},
        {"position",     "Position",        plain, 9,   9},
        {"company",      "Company",         cdata, 10,  10},
        {"aboutus",      "AboutUs",         cdata, 11,  11},
        {"email",        "Email",           plain, 12,  12},
        {"country",      "Country",         plain, 13,  13},
        {"website",      "Website",         plain, 14,  14},
        {"contactno",    "ContactNumber",   plain, 15,  15},
        {"logo",         "LogoFileName",    plain, 16,  16, "Logo"},
    };
    // clang-format on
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
    bindControls(controls);
}
