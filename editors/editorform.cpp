#include "editorform.h"

#include "categories.h"
#include "commandstrip.h"
#include "contactblock.h"
#include "services/countries.h"
#include "services/modComboBox.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"
#include "services/session.h"

#include "platform/apppath.h"
#include "platform/commondialog.h"
#include "platform/doevents.h"
#include "platform/filecopy.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/reentryguard.h"
#include "platform/runtimeerror.h"
#include "platform/screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

const QString kErrorStatus = QStringLiteral("Error occured!");
const QString kImageFilter = QStringLiteral("Image File (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png");

QString controlText(const QWidget* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    // toPlainText would turn no-break spaces into blanks and line separators into line breaks.
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

void setControlText(QWidget* control, const QString& value)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(value);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(GetComboIndex(combo, value));
}

void clearControl(QWidget* control)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->clear();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        text->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(-1);
    else if (auto* image = qobject_cast<QLabel*>(control))
        pl::clearPicture(image);
}

// Only blanks count as empty: a text of line breaks is content.
bool hasContent(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex() != -1;
    return !Trim(controlText(control)).isEmpty();
}

// Where an element of a kind's table is bound wrongly: a fault of the program, shown at once.
[[noreturn]] void badElement(const QString& form, const char* element, const QString& fault)
{
    const QString where = QStringLiteral("%1, element %2: ").arg(form, QString::fromLatin1(element));
    throw std::logic_error((where + fault).toStdString());
}

EditorForm::Controls::Element bindElement(const QString& form, const ElementRow& row)
{
    EditorForm::Controls::Element bound;
    bound.name = QString::fromLatin1(row.element);
    bound.cdata = row.text == ElementText::CData;
    if (!row.control) {
        // A control the layout lacks (the about-us text of a kind without it) is null here too.
        if (bound.name != QLatin1String("memberid"))
            badElement(form, row.element, QStringLiteral("no control"));
        return bound;
    }
    bound.control = row.control;
    if (!qobject_cast<QLineEdit*>(bound.control) && !qobject_cast<QPlainTextEdit*>(bound.control)
        && !qobject_cast<QComboBox*>(bound.control))
        badElement(form, row.element, QStringLiteral("no text box or list: ") + row.control->objectName());
    if (row.picture) {
        if (!qobject_cast<QLineEdit*>(bound.control))
            badElement(form, row.element, QStringLiteral("a picture's name goes in a one-line box"));
        bound.picture = row.picture;
    }
    return bound;
}

// The table's elements that have a place in one order, bound, in that order: the places must
// run 1, 2, 3... without a gap or a repeat.
QList<EditorForm::Controls::Element> bindInOrder(const QString& form, const QList<ElementRow>& table,
                                                 int ElementRow::*place)
{
    QList<const ElementRow*> rows;
    for (const ElementRow& row : table)
        if (row.*place > 0)
            rows.append(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [place](const ElementRow* a, const ElementRow* b) { return a->*place < b->*place; });
    QList<EditorForm::Controls::Element> bound;
    for (const ElementRow* row : rows) {
        if (row->*place != bound.size() + 1)
            badElement(form, row->element, QStringLiteral("place %1 out of order").arg(row->*place));
        bound.append(bindElement(form, *row));
    }
    return bound;
}

} // namespace

EditorForm::EditorForm(const QString& name, EditorKind kind)
    : DocumentEditor(name, Kind::MdiChild)
    , m_kind(std::move(kind))
{
}

EditorForm::Controls EditorForm::sharedControls(CommandStrip* commands, ContactBlock* contact, QComboBox* Category,
                                                QLineEdit* Title)
{
    for (const QString& category : categoryList())
        Category->addItem(category, 0);
    contact->Country->addItems(countryList());
    Category->setCurrentIndex(-1);
    contact->Country->setCurrentIndex(-1);

    Controls shared;
    shared.commands = commands;
    shared.contact = contact;
    shared.Category = Category;
    shared.Title = Title;
    return shared;
}

void EditorForm::bindControls(const Controls& controls)
{
    c = controls;
    c.reads = bindInOrder(Name(), c.elements, &ElementRow::readAt);
    c.writes = bindInOrder(Name(), c.elements, &ElementRow::writeAt);
    // A window loaded afresh proposes no file yet.
    m_dialogFile.clear();
    // A one-line box holds 32767 characters by default: a longer text read from a document
    // would be cut short by the next save.
    for (QLineEdit* box : c.Title->window()->findChildren<QLineEdit*>())
        box->setMaxLength(std::numeric_limits<int>::max());
    connect(c.commands->New, &QPushButton::clicked, this, &EditorForm::New_Click);
    connect(c.commands->Open, &QPushButton::clicked, this, &EditorForm::Open_Click);
    connect(c.commands->Save, &QPushButton::clicked, this, &EditorForm::Save_Click);
    connect(c.commands->Close, &QPushButton::clicked, this, &EditorForm::Close_Click);
    connect(c.commands->Upload, &QPushButton::clicked, this, &EditorForm::Upload_Click);
    connect(c.contact->OpenLogo, &QPushButton::clicked, this, &EditorForm::OpenLogo_Click);
    connect(c.contact->ClearLogo, &QPushButton::clicked, this, &EditorForm::ClearLogo_Click);
}

void EditorForm::controlsDestroyed()
{
    c = Controls();
}

void EditorForm::FileToOpen(const QString& strFile)
{
    mstrFileToOpen = strFile;
}

void EditorForm::OpenFile()
{
    Open_Click();
}

void EditorForm::NewFile()
{
    New_Click();
}

void EditorForm::Form_Load()
{
    // 75 twips from the top left corner of the main window's work area.
    move(pl::pointFromTwips(75, 75));
    SetComboDropWidth(c.contact->Country);
    if (!Session::instance().state().gstrMemberID.isEmpty())
        mFillContactInformation();
}

void EditorForm::Form_Activate()
{
    setStatus(m_kind.activateStatus);
    Session::instance().reportEditorActivated();
    pl::DoEvents();
}

void EditorForm::Form_Unload()
{
    setStatus(QStringLiteral("Ready"));
    Session::instance().reportEditorUnloaded();
    pl::DoEvents();
    // A window loaded afresh holds no document: its first Save asks for a name.
    mstrFileToOpen.clear();
    mstrMemberID.clear();
}

void EditorForm::New_Click()
{
    const SignInState& session = Session::instance().state();
    mstrFileToOpen.clear();
    mstrMemberID = session.gstrMemberID;
    for (QWidget* control : c.clearedByNew)
        clearControl(control);
    c.contact->LogoSection->setEnabled(true);
    if (session.gboolLoggedIn)
        mFillContactInformation();
    setCaption(m_kind.newCaption());
    setStatus(m_kind.newStatus());
    c.Category->setFocus();
}

void EditorForm::Open_Click()
{
    try {
        setStatus(QStringLiteral("Opening file..."));
        const std::optional<QString> chosen = chooseFile(m_kind.openTitle(), m_kind.filter());
        if (!chosen) {
            setStatus(QStringLiteral("Opening aborted"));
            return;
        }
        mstrFileToOpen = GetFileName(*chosen, false);
        mOpenFile();
        pl::DoEvents();
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("Open_Click"));
    }
}

void EditorForm::Save_Click()
{
    setStatus(QStringLiteral("Saving file..."));
    mSaveFile();
}

void EditorForm::Close_Click()
{
    Unload();
}

void EditorForm::OpenLogo_Click()
{
    choosePicture(c.contact->LogoFileName, c.contact->Logo, QStringLiteral("OpenLogo_Click"));
}

void EditorForm::ClearLogo_Click()
{
    clearPicture(c.contact->LogoFileName, c.contact->Logo);
}

void EditorForm::Upload_Click()
{
    // The transfer lets window events run: an Upload clicked meanwhile, in this editor or
    // another, must not start a second upload inside the first.
    static bool uploading = false;
    if (uploading) {
        setStatus(QStringLiteral("An upload is in progress, please wait."));
        return;
    }
    if (!Session::instance().state().gboolLoggedIn) {
        if (pl::MsgBox(QStringLiteral("Process could not be continued, please logged in first."),
                       pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::Question, gstrAppTitle)
            == pl::MsgBoxResult::Ok)
            Session::instance().requestStartWindow();
        return;
    }
    pl::YieldGuard self(*this);
    if (mstrFileToOpen.isEmpty()) {
        if (mboolHasContent()) {
            pl::MsgBox(QStringLiteral("This document hasn't been saved yet. You must save it first before uploading."),
                       pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information, gstrAppTitle);
            mSaveFile();
        } else {
            pl::MsgBox(QStringLiteral("Please open the file you wanted to upload."), pl::MsgBoxButtons::OkOnly,
                       pl::MsgBoxIcon::Information, gstrAppTitle);
            Open_Click();
        }
        // Cancelled, failed, or the window was closed meanwhile.
        if (!self.loaded() || mstrFileToOpen.isEmpty())
            return;
    }
    if (mstrMemberID.isEmpty() || mstrMemberID == QLatin1String("0"))
        mUpdateFileOwnerTag();
    if (pl::MsgBox(QStringLiteral("You are about to upload this document to Pelmor Server, are you certain?"),
                   pl::MsgBoxButtons::YesNo, pl::MsgBoxIcon::Question, gstrAppTitle)
        != pl::MsgBoxResult::Yes)
        return;
    // Held until the upload ends, however it ends.
    const pl::ReentryGuard guard(uploading);
    mUploadDocument();
}

void EditorForm::mUploadDocument()
{
    // The names are taken now: the window may be closed while a file is on its way.
    const QString logo = c.contact->LogoFileName->text();
    setStatus(QStringLiteral("Uploading file..."));
    if (!gboolFTPUpload(mstrFileToOpen, mstrMemberID, true))
        return;
    if (Trim(logo).isEmpty()) {
        uploadCompleted();
        return;
    }
    setStatus(QStringLiteral("Uploading logo..."));
    if (gboolFTPUpload(logo, mstrMemberID, false))
        uploadCompleted();
}

void EditorForm::uploadCompleted()
{
    setStatus(QStringLiteral("Uploading completed..."));
    pl::MsgBox(QStringLiteral("Uploading completed."), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information,
               gstrAppTitle);
}

void EditorForm::mFillContactInformation()
{
    // Each step stands alone: a failing one is skipped and the next runs.
    const SignInState& session = Session::instance().state();
    ContactBlock* contact = c.contact;
    contact->AuthorName->setText(session.gstrFirstName + QLatin1Char(' ') + session.gvarLastName.toString());
    contact->Company->setText(session.gstrCompany);
    contact->Position->setText(session.gstrPosition);
    contact->ContactNumber->setText(session.gstrContactNumber);
    contact->Email->setText(session.gstrUserName);
    contact->Country->setCurrentIndex(GetComboIndex(contact->Country, session.gstrCountry));
    contact->Website->setText(session.gstrWebsite);
    if (contact->AboutUs)
        contact->AboutUs->setPlainText(session.gstrAboutUs);
    contact->LogoFileName->setText(session.gstrLogoFileName);
    try {
        pl::setPicture(contact->Logo, pl::LoadPicture(filesFolder() + contact->LogoFileName->text()));
    } catch (const pl::RuntimeError&) {
        // The logo keeps what it showed.
    }
}

bool EditorForm::mboolHasContent() const
{
    for (const QWidget* control : c.contentTests)
        if (hasContent(control))
            return true;
    return false;
}

void EditorForm::showPictureOf(const QLineEdit* nameBox, QLabel* imageBox)
{
    if (nameBox->text().isEmpty())
        pl::clearPicture(imageBox);
    else
        pl::setPicture(imageBox, pl::LoadPicture(filesFolder() + nameBox->text()));
}

void EditorForm::mOpenFile()
{
    // A picture missing from Files is passed over: the open goes on with its next step.
    const auto resumeOnFileNotFound = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const pl::RuntimeError& error) {
            if (error.number() != pl::errFileNotFound)
                throw;
            setStatus(kErrorStatus);
        }
    };
    try {
        setStatus(QStringLiteral("Parsing file..."));
        mobjXMLDoc = pl::DOMDocument();
        mobjXMLDoc.load(filesFolder() + mstrFileToOpen);
        if (mobjXMLDoc.documentElement().isNothing()) {
            setStatus(mstrFileToOpen + QStringLiteral(" is empty"));
            pl::MsgBox(QStringLiteral("Document is empty."), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Exclamation,
                       gstrAppTitle);
            return;
        }
        mobjXMLNode = mobjXMLDoc.selectSingleNode(QStringLiteral("//item"));
        // By index: an error report may yield, and a window closed meanwhile has no elements left.
        for (int i = 0; i < c.reads.size(); ++i) {
            const Controls::Element element = c.reads.at(i);
            if (!element.control) {
                mstrMemberID = mstrGetNodeValue(mobjXMLNode, element.name, QStringLiteral("0"));
                continue;
            }
            setControlText(element.control, mstrGetNodeValue(mobjXMLNode, element.name, QStringLiteral("???")));
            if (element.picture) {
                const auto* nameBox = qobject_cast<const QLineEdit*>(element.control);
                resumeOnFileNotFound([&] { showPictureOf(nameBox, element.picture); });
            }
        }
        openRest(resumeOnFileNotFound);
        const QString shortName = GetFileName(mstrFileToOpen, true);
        setCaption(m_kind.captionPrefix() + shortName);
        setStatus(shortName + QStringLiteral(" opened"));
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("mOpenFile"));
    }
}

void EditorForm::openRest(const std::function<void(const std::function<void()>&)>&)
{
    c.contact->LogoSection->setEnabled(true);
    for (int i = 0; i < c.links.size(); ++i) {
        mobjXMLNode = mobjXMLDoc.selectSingleNode(QStringLiteral("//wlinks") + QString::number(i + 1));
        c.links.at(i).first->setText(mstrGetNodeValue(mobjXMLNode, QStringLiteral("word"), QStringLiteral("???")));
        c.links.at(i).second->setText(mstrGetNodeValue(mobjXMLNode, QStringLiteral("link"), QStringLiteral("???")));
    }
}

void EditorForm::mSaveFile()
{
    try {
        if (mstrFileToOpen.isEmpty()) {
            setStatus(QStringLiteral("Saving file..."));
            // The title as typed, as far as a file can carry it and the dialog read it back; the
            // window's next dialog proposes it too, even after a Cancel.
            m_dialogFile = filesFolder() + pl::proposedFileName(c.Title->text(), m_kind.extension);
            pl::FileDialogOptions options;
            options.title = m_kind.saveTitle();
            options.folder = filesFolder();
            options.filter = m_kind.filter();
            options.proposedName = m_dialogFile;
            options.overwritePrompt = true;
            const std::optional<QString> path = pl::ShowSave(options);
            if (!path) {
                // A Cancel leaves the status of a failure, with no report.
                setStatus(kErrorStatus);
                return;
            }
            m_dialogFile = *path;
            mstrFileToOpen = GetFileName(*path, false);
            if (mstrFileToOpen.isEmpty())
                return;
            const QString chosen = mstrFileToOpen;
            pl::DoEvents();
            // Closed, or another document opened or begun meanwhile: what was to be saved is
            // gone, and the name held now is not the one chosen.
            if (!IsLoaded() || mstrFileToOpen != chosen)
                return;
            mobjXMLDoc = pl::DOMDocument();
            mobjXMLDoc.load(pl::AppPath() + QStringLiteral("/Templates/") + m_kind.templateName);
            if (mobjXMLDoc.documentElement().isNothing()) {
                setStatus(QStringLiteral("Invalid template"));
                pl::MsgBox(QStringLiteral("Invalid template."), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Exclamation,
                           gstrAppTitle);
                return;
            }
        }
        // A document that never loaded is not written over the file of its name.
        if (mobjXMLDoc.documentElement().isNothing())
            pl::raise(pl::errObjectNotSet);
        mobjXMLNode = mobjXMLDoc.selectSingleNode(QStringLiteral("//item"));
        // By index, as in the open.
        for (int i = 0; i < c.writes.size(); ++i) {
            const Controls::Element element = c.writes.at(i);
            const QString value = element.control ? controlText(element.control) : mstrMemberID;
            mSetNodeValue(mobjXMLNode, element.name, value, element.cdata);
        }
        saveRest();
        mobjXMLDoc.save(filesFolder() + mstrFileToOpen);
        const QString shortName = GetFileName(mstrFileToOpen, true);
        setCaption(m_kind.captionPrefix() + shortName);
        setStatus(shortName + QStringLiteral(" saved"));
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("mSaveFile"));
    }
}

void EditorForm::saveRest()
{
    for (int i = 0; i < c.links.size(); ++i) {
        mobjXMLNode = mobjXMLDoc.selectSingleNode(QStringLiteral("//wlinks") + QString::number(i + 1));
        mSetNodeValue(mobjXMLNode, QStringLiteral("word"), c.links.at(i).first->text(), false);
        mSetNodeValue(mobjXMLNode, QStringLiteral("link"), c.links.at(i).second->text(), false);
    }
}

void EditorForm::mUpdateFileOwnerTag()
{
    try {
        mstrMemberID = Session::instance().state().gstrMemberID;
        if (mobjXMLDoc.documentElement().isNothing())
            pl::raise(pl::errObjectNotSet);
        mobjXMLNode = mobjXMLDoc.selectSingleNode(QStringLiteral("//item"));
        mSetNodeValue(mobjXMLNode, QStringLiteral("memberid"), mstrMemberID, false);
        mobjXMLDoc.save(filesFolder() + mstrFileToOpen);
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("mUpdateFileOwnerTag"));
    }
}

QString EditorForm::mstrGetNodeValue(const pl::DOMNode& parent, const QString& name, const QString& defaultText)
{
    try {
        const pl::DOMNode node = parent.selectSingleNode(name);
        if (node.isNothing())
            return defaultText;
        return node.text();
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("mstrGetNodeValue"));
        return {};
    }
}

void EditorForm::mSetNodeValue(const pl::DOMNode& parent, const QString& name, const QString& text, bool asCData)
{
    try {
        pl::DOMNode node = parent.selectSingleNode(name);
        if (asCData) {
            const pl::DOMNode section = mobjXMLDoc.createCDATASection(text);
            node.setText(QString());
            node.appendChild(section);
        } else {
            node.setText(text);
        }
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, QStringLiteral("mSetNodeValue"));
    }
}

void EditorForm::choosePicture(QLineEdit* nameBox, QLabel* imageBox, const QString& procedure)
{
    try {
        const std::optional<QString> found = chooseFile(QStringLiteral("Open Image"), kImageFilter);
        if (!found) {
            // As after a failure, with no report.
            setStatus(kErrorStatus);
            return;
        }
        const QString chosen = *found;
        nameBox->setText(GetFileName(chosen, false));
        pl::setPicture(imageBox, pl::LoadPicture(chosen));
        if (chosen != filesFolder() + GetFileName(chosen, false))
            pl::FileCopy(chosen, filesFolder() + nameBox->text());
        pl::DoEvents();
    } catch (const pl::RuntimeError& error) {
        setStatus(kErrorStatus);
        showErrorReport(error, procedure);
    }
}

std::optional<QString> EditorForm::chooseFile(const QString& title, const QString& filter)
{
    pl::FileDialogOptions options;
    options.title = title;
    options.folder = filesFolder();
    options.filter = filter;
    options.proposedName = m_dialogFile;
    options.fileMustExist = true;
    const std::optional<QString> chosen = pl::ShowOpen(options);
    if (chosen)
        m_dialogFile = *chosen;
    return chosen;
}

void EditorForm::clearPicture(QLineEdit* nameBox, QLabel* imageBox)
{
    nameBox->clear();
    pl::clearPicture(imageBox);
}
