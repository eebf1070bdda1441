#include "frmAppMain.h"

#include "frmAbout.h"
#include "frmAccountInformation.h"
#include "frmChangePassword.h"
#include "frmFeedbacks.h"
#include "frmSocialNetworkAccounts.h"
#include "frmSplash.h"
#include "frmStartup.h"
#include "ilImages.h"
#include "programicon.h"
#include "services/modPelmor.h"
#include "services/modRegistry.h"
#include "services/session.h"
#include "ui_frmAppMain.h"

#include "platform/controlevents.h"
#include "platform/doevents.h"
#include "platform/msgbox.h"
#include "platform/screen.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QScreen>

namespace {

const QString kSignedOutPrompt = QStringLiteral("Process could not be continued, please logged in first.");

struct NodeRow {
    const char* key;
    const char* parent;
    const char* text;
    int picture;
};

// The tree below the root, in the order the nodes are added.
const NodeRow kNodes[] = {
    {"SEP1", "Main", " ", 0},      {"PR", "Main", "Press Releases", 2},
    {"PRO", "PR", "Open File", 5}, {"PRC", "PR", "Create New", 6},
    {"SEP2", "Main", " ", 0},      {"AB", "Main", "Articles / Blogs", 3},
    {"ABO", "AB", "Open File", 5}, {"ABC", "AB", "Create New", 6},
    {"SEP4", "Main", " ", 0},      {"CA", "Main", "Classified Ads", 4},
    {"CAO", "CA", "Open File", 5}, {"CAC", "CA", "Create New", 6},
    {"SEP5", "Main", " ", 0},      {"SEP6", "Main", " ", 0},
};

// The editor and its public member that each document leaf calls.
struct EditorLeaf {
    const char* key;
    DocumentKind kind;
    void (DocumentEditor::*member)();
};

const EditorLeaf kEditorLeaves[] = {
    {"PRO", DocumentKind::PressRelease, &DocumentEditor::OpenFile},
    {"PRC", DocumentKind::PressRelease, &DocumentEditor::NewFile},
    {"ABO", DocumentKind::Article, &DocumentEditor::OpenFile},
    {"ABC", DocumentKind::Article, &DocumentEditor::NewFile},
    {"CAO", DocumentKind::ClassifiedAds, &DocumentEditor::OpenFile},
    {"CAC", DocumentKind::ClassifiedAds, &DocumentEditor::NewFile},
};

constexpr int kKeyRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;

DocumentEditorFactory& editorFactory()
{
    static DocumentEditorFactory factory;
    return factory;
}

// Shows a window, or brings it to the front when it is loaded and shown already.
void openOrBringToFront(pl::Form& frm)
{
    if (IsFormLoaded(frm) && frm.Visible())
        frm.ZOrder();
    else
        frm.Show();
}

} // namespace

frmAppMain::frmAppMain()
    : UiForm(Kind::MdiParent)
{
    const Session* session = &Session::instance();
    connect(session, &Session::statusChanged, this, &frmAppMain::statusChanged);
    connect(session, &Session::signedIn, this, &frmAppMain::signedIn);
    connect(session, &Session::signedOut, this, &frmAppMain::signedOut);
    connect(session, &Session::editorActivated, this, &frmAppMain::editorActivated);
    connect(session, &Session::editorUnloaded, this, &frmAppMain::editorUnloaded);
    connect(session, &Session::startWindowActivated, this, &frmAppMain::startWindowActivated);
    connect(session, &Session::workingOffline, this, &frmAppMain::workingOffline);
    connect(session, &Session::startWindowClosed, this, &frmAppMain::startWindowClosed);
    connect(session, &Session::splashEnded, this, [this] { Splashed(true); });
    connect(session, &Session::startWindowRequested, this, &frmAppMain::backToStartWindow);
    connect(session, &Session::exitRequested, this, &frmAppMain::Unload);
}

void frmAppMain::setDocumentEditors(DocumentEditorFactory factory)
{
    editorFactory() = std::move(factory);
}

void frmAppMain::controlsCreated(QWidget* window)
{
    // Every window of the program, message boxes and dialogs too, bears the program's icon.
    QApplication::setWindowIcon(programIcon());
    // The window opens maximized, however it is shown. Without a window manager nobody acts on
    // that state, so the window also covers its screen's work area by itself.
    if (QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(Qt::WindowMaximized);
    pl::Forms::setMdiArea(ui->mdiArea);
    if (ilImages.isEmpty())
        ilImages = loadTreeImages();

    // A double-click anywhere on the strip is the strip's own.
    ui->lblLoginStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->lblStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    pl::onDblClick(ui->picStatus, [this] { picStatus_DblClick(); });
    pl::onEvent(window, QEvent::Resize, [this](QEvent*) {
        MDIForm_Resize();
        return false;
    });

    connect(ui->mnuClose, &QAction::triggered, this, &frmAppMain::mnuClose_Click);
    connect(ui->mnuExit, &QAction::triggered, this, &frmAppMain::mnuExit_Click);
    connect(ui->mnuAccountInfo, &QAction::triggered, this, &frmAppMain::mnuAccountInfo_Click);
    connect(ui->mnuSNA, &QAction::triggered, this, &frmAppMain::mnuSNA_Click);
    connect(ui->mnuChangePassword, &QAction::triggered, this, &frmAppMain::mnuChangePassword_Click);
    connect(ui->mnuFeedback, &QAction::triggered, this, &frmAppMain::mnuFeedback_Click);
    connect(ui->mnuAbout, &QAction::triggered, this, &frmAppMain::mnuAbout_Click);
    connect(ui->tvMenu, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { tvMenu_NodeClick(item); });
}

void frmAppMain::setPicMenuWidth(int pixels)
{
    Load();
    ui->picMenu->setFixedWidth(pixels);
}

QTreeWidgetItem* frmAppMain::node(const QString& key)
{
    Load();
    for (QTreeWidgetItemIterator it(ui->tvMenu); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

void frmAppMain::Splashed(bool value)
{
    mboolSplashed = value;
}

void frmAppMain::MDIForm_Load()
{
    gstrAppTitle = QStringLiteral("PELMOR Version ") + QString::number(PELMOR_VERSION_MAJOR) + QStringLiteral(".")
        + QString::number(PELMOR_VERSION_MINOR);
    setCaption(gstrAppTitle);
    gstrFTPUser = QStringLiteral("wdwxwtpovzj");
    gstrFTPPassword = QStringLiteral("K#r8vQ2");
    gstrFTPHost = QStringLiteral(PELMOR_FTP_HOST);
    setPicMenuWidth(0);
    mLoadMenus();
    RegistryLoadSettings();
}

void frmAppMain::MDIForm_Activate()
{
    if (mboolSplashed)
        return;
    pl::Forms::instance<frmSplash>()->ShowModal();
    pl::Forms::instance<frmStartup>()->Show();
}

void frmAppMain::MDIForm_Resize()
{
    // The tree panel keeps the width it was given.
}

void frmAppMain::MDIForm_Unload()
{
    ui->lblStatus->setText(QStringLiteral("Terminating program..."));
    pl::DoEvents();
}

void frmAppMain::picStatus_DblClick()
{
    pl::Forms::instance<frmStartup>()->Show();
}

void frmAppMain::mnuClose_Click()
{
    if (pl::Form* child = pl::Forms::activeChild())
        child->Unload();
}

void frmAppMain::mnuExit_Click()
{
    Unload();
}

void frmAppMain::openSignedIn(pl::Form* (*form)())
{
    if (Session::instance().state().gboolLoggedIn) {
        openOrBringToFront(*form());
        return;
    }
    if (pl::MsgBox(kSignedOutPrompt, pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::Question, gstrAppTitle)
        == pl::MsgBoxResult::Ok)
        backToStartWindow();
}

void frmAppMain::backToStartWindow()
{
    setPicMenuWidth(0);
    mCloseAllChildForms();
    pl::Forms::instance<frmStartup>()->Show();
}

void frmAppMain::mnuAccountInfo_Click()
{
    openSignedIn(&pl::Forms::instance<frmAccountInformation>);
}

void frmAppMain::mnuSNA_Click()
{
    openSignedIn(&pl::Forms::instance<frmSocialNetworkAccounts>);
}

void frmAppMain::mnuFeedback_Click()
{
    openSignedIn(&pl::Forms::instance<frmFeedbacks>);
}

void frmAppMain::mnuChangePassword_Click()
{
    if (Session::instance().state().gboolLoggedIn) {
        pl::Forms::instance<frmChangePassword>()->ShowModal();
        return;
    }
    if (pl::MsgBox(kSignedOutPrompt, pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::Question, gstrAppTitle)
        == pl::MsgBoxResult::Ok)
        backToStartWindow();
}

void frmAppMain::mnuAbout_Click()
{
    pl::Forms::instance<frmAbout>()->ShowModal();
}

void frmAppMain::mCloseAllChildForms()
{
    for (pl::Form* form : pl::Forms::loaded())
        if (form != this)
            form->Hide();
}

void frmAppMain::mLoadMenus()
{
    Load();
    const SignInState& session = Session::instance().state();
    QTreeWidget* tree = ui->tvMenu;
    tree->clear();
    auto* root = new QTreeWidgetItem(tree);
    root->setText(0, session.gstrUserName.isEmpty() ? QStringLiteral("Pelmor") : session.gstrUserName);
    root->setData(0, kKeyRole, QStringLiteral("Main"));
    root->setData(0, kPictureRole, 1);
    root->setIcon(0, ilImages.value(0));

    auto add = [&](const QString& key, const QString& parent, const QString& text, int picture) {
        auto* item = new QTreeWidgetItem(node(parent));
        item->setText(0, text);
        item->setData(0, kKeyRole, key);
        item->setData(0, kPictureRole, picture);
        if (picture > 0)
            item->setIcon(0, ilImages.value(picture - 1));
        // A blank spacer line has no action: it can be neither selected nor reached by the keys,
        // and shows no bar when clicked.
        if (key.startsWith(QLatin1String("SEP")))
            item->setFlags(Qt::NoItemFlags);
    };
    for (const NodeRow& row : kNodes)
        add(QString::fromLatin1(row.key), QString::fromLatin1(row.parent), QString::fromLatin1(row.text), row.picture);
    add(QStringLiteral("LOGIN"), QStringLiteral("Main"),
        session.gboolLoggedIn ? QStringLiteral("Sign out") : QStringLiteral("Sign in"), session.gboolLoggedIn ? 8 : 7);
    root->setExpanded(true);
}

void frmAppMain::tvMenu_NodeClick(QTreeWidgetItem* clicked)
{
    const QString key = clicked->data(0, kKeyRole).toString();
    const SignInState& session = Session::instance().state();
    if (key == QLatin1String("Main")) {
        if (!session.gstrMemberID.isEmpty()) {
            openOrBringToFront(*pl::Forms::instance<frmAccountInformation>());
        }
        return;
    }
    if (key == QLatin1String("PR") || key == QLatin1String("AB") || key == QLatin1String("CA")) {
        for (const char* category : {"PR", "AB", "CA"})
            if (QTreeWidgetItem* item = node(QString::fromLatin1(category)))
                item->setExpanded(key == QLatin1String(category));
        return;
    }
    for (const EditorLeaf& leaf : kEditorLeaves) {
        if (key != QLatin1String(leaf.key))
            continue;
        if (!editorFactory())
            return;
        DocumentEditor& editor = editorFactory()(leaf.kind);
        // Showing activates the editor, whose activation yields.
        pl::YieldGuard guard(editor);
        openOrBringToFront(editor);
        if (guard.there())
            (editor.*leaf.member)();
        return;
    }
    if (key == QLatin1String("LOGIN")) {
        if (session.gboolLoggedIn)
            Session::instance().signOut();
        backToStartWindow();
    }
}

void frmAppMain::statusChanged(const QString& text)
{
    // Once the main window has closed (the program is ending), there is no strip to write to:
    // writing must not bring the window back.
    if (IsLoaded())
        ui->lblStatus->setText(text);
}

void frmAppMain::signedIn()
{
    Load();
    ui->lblLoginStatus->setText(QStringLiteral("LOGGED IN"));
}

void frmAppMain::signedOut()
{
    Load();
    ui->lblLoginStatus->setText(QStringLiteral("NOT LOGGED IN"));
    ui->lblStatus->setText(QStringLiteral("Has logged out"));
    if (QTreeWidgetItem* leaf = node(QStringLiteral("LOGIN")))
        leaf->setText(0, QStringLiteral("Sign in"));
}

// The Close item follows the editors; nothing is touched once the window is gone.
void frmAppMain::editorActivated()
{
    if (IsLoaded())
        ui->mnuClose->setEnabled(true);
}

void frmAppMain::editorUnloaded()
{
    if (IsLoaded())
        ui->mnuClose->setEnabled(false);
}

void frmAppMain::startWindowActivated()
{
    Load();
    for (QAction* item : {ui->mnuClose, ui->mnuAccountInfo, ui->mnuChangePassword, ui->mnuSNA, ui->mnuFeedback})
        item->setEnabled(false);
}

void frmAppMain::workingOffline()
{
    Load();
    for (QAction* item : {ui->mnuAccountInfo, ui->mnuSNA, ui->mnuChangePassword})
        item->setEnabled(true);
}

// The hand-over: the window is ready for work.
void frmAppMain::startWindowClosed()
{
    Load();
    // The panel and its tree are given in twips: a fifth of the window's width in whole twips, and
    // the panel's height less 150 twips.
    const qint64 panelTwips = qRound64(pl::twipsX(widget()->width())) / 5;
    setPicMenuWidth(pl::pixelsX(static_cast<double>(panelTwips)));
    ui->tvMenu->resize(ui->picMenu->maximumWidth(), pl::pixelsY(pl::twipsY(ui->picMenu->height()) - 150));
    ui->tvMenu->setVisible(true);
    for (QAction* item : {ui->mnuAccountInfo, ui->mnuChangePassword, ui->mnuSNA, ui->mnuFeedback})
        item->setEnabled(true);
    mLoadMenus();
}
