#include "frmPressRelease.h"

#include "linkeddocument.h"
#include "ui_frmPressRelease.h"

namespace {

EditorKind PressReleaseKind()
{
    EditorKind kind;
    kind.activateStatus = QStringLiteral("Press release");
    kind.newCaption = QStringLiteral("Press Release - New Press Release");
    kind.newStatus = QStringLiteral("Creating press release...");
    kind.captionPrefix = QStringLiteral("Press Release - ");
    kind.extension = QStringLiteral(".prd");
    kind.templateName = QStringLiteral("pelmorpr.prd");
    kind.openTitle = QStringLiteral("Open Press Release");
    kind.filter = QStringLiteral("Press Release File (*.prd)|*.prd");
    kind.openFlags = pl::cdlOFNNoChangeDir | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist;
    kind.saveTitle = QStringLiteral("Save Press Release");
    kind.pictureFlags = pl::cdlOFNHideReadOnly | pl::cdlOFNPathMustExist | pl::cdlOFNFileMustExist | pl::cdlOFNExplorer;
    kind.readsOwner = true;
    kind.openOrder = QStringList{"category", "title", "description", "content", "mkeyword", "mdescription",
                                 "contactname", "position", "company", "aboutus", "email", "country", "website",
                                 "contactno", "logo"};
    kind.saveOrder = QStringList{"memberid", "title", "category", "description", "content", "mkeyword",
                                 "mdescription", "contactname", "position", "company", "aboutus", "email",
                                 "country", "website", "contactno", "logo"};
    kind.cdataElements = QStringList{"memberid", "title", "description", "content", "company", "aboutus"};
    return kind;
}

} // namespace

frmPressRelease::frmPressRelease()
    : UiForm(PressReleaseKind())
{
}

void frmPressRelease::ControlsCreated(QWidget*)
{
    Controls controls = LinkedDocumentControls(ui.get());
    controls.AboutUs = ui->AboutUs;
    controls.elements.insert(QStringLiteral("description"), ui->Summary);
    controls.elements.insert(QStringLiteral("aboutus"), ui->AboutUs);
    controls.clearedByNew.insert(controls.clearedByNew.indexOf(ui->Content), ui->Summary);
    controls.clearedByNew.insert(controls.clearedByNew.indexOf(ui->AuthorName), ui->AboutUs);
    controls.contentTests = {ui->Category, ui->Title, ui->Summary, ui->Content};
    bindControls(controls);
}
