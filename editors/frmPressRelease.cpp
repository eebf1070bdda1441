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
    // The summary follows the title, the about-us the company, in the open and in the save.
    insertElement(kind.schema, {"description", "Summary", ElementText::CData, 4, 4});
    insertElement(kind.schema, {"aboutus", "AboutUs", ElementText::CData, 11, 11});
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
