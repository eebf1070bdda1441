#include "support/apptest.h"
#include "support/mainwindow.h"
#include "support/probeform.h"
#include "support/signin.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "services/modPelmor.h"
#include "services/modRegistry.h"
#include "shell/frmAppMain.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kPrompt = QStringLiteral("Process could not be continued, please logged in first.");

} // namespace

class MainWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The windows this window opens by name stand in as probes here.
        for (const char* name : {"frmStartup", "frmSplash", "frmAccountInformation", "frmSocialNetworkAccounts",
                                 "frmFeedbacks", "frmChangePassword", "frmAbout"})
            registerProbe(QString::fromLatin1(name));
    }

    frmAppMain& showMain() { return showMainWindow(); }
};

TEST_F(MainWindow, LoadSetsTitleStripMenusAndAccount)
{
    frmAppMain& main = showMain();
    EXPECT_EQ(gstrAppTitle, QStringLiteral("PELMOR Version 1.0"));
    EXPECT_EQ(main.Caption(), gstrAppTitle);
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("NOT LOGGED IN"));
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    EXPECT_EQ(gstrFTPUser, QStringLiteral("wdwxwtpovzj"));
    EXPECT_EQ(gstrFTPPassword, QStringLiteral("K#r8vQ2"));
    EXPECT_FALSE(gstrFTPHost.isEmpty());

    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool enabled;
    };
    const Item items[] = {
        {appMain::mnuClose(), "C&lose", "Ctrl+L", true},
        {appMain::mnuExit(), "&Exit", "Ctrl+E", true},
        {appMain::mnuAccountInfo(), "Account Information", "", false},
        {appMain::mnuSNA(), "Social Network Accounts", "", false},
        {appMain::mnuChangePassword(), "Change Password", "", false},
        {appMain::mnuFeedback(), "Customer Feedback", "", false},
        {appMain::mnuAbout(), "About Pelmor", "", true},
    };
    for (const Item& item : items) {
        EXPECT_EQ(item.action->text(), QString::fromLatin1(item.caption));
        EXPECT_EQ(item.action->shortcut().toString(), QString::fromLatin1(item.shortcut)) << item.caption;
        EXPECT_EQ(item.action->isEnabled(), item.enabled) << item.caption;
    }

    // The three menus in order, with their separators.
    auto* bar = static_cast<QMainWindow*>(main.widget())->menuBar();
    QStringList layout;
    for (QAction* menu : bar->actions()) {
        QStringList entries;
        for (QAction* a : menu->menu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        layout << menu->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    EXPECT_EQ(layout,
              (QStringList{QStringLiteral("File: C&lose, -, &Exit"),
                           QStringLiteral("Account: Account Information, Social Network Accounts, -, "
                                          "Change Password"),
                           QStringLiteral("Help: Customer Feedback, -, About Pelmor")}));
}

TEST_F(MainWindow, LoadRunsTheSettingsLoaderAndBuildsThePelmorTree)
{
    RegistryLoadSettings(); // a machine that has run the program before
    signInState().gstrMemberID.clear();
    showMain();
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("None"));
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("Pelmor"))
        << "the user name is still empty at load";
}

TEST_F(MainWindow, FirstActivationShowsSplashThenStartWindowOnce)
{
    frmAppMain& main = frmAppMain::instance();
    main.Show();
    ProbeForm& splash = probeFor(QStringLiteral("frmSplash"));
    ProbeForm& startup = probeFor(QStringLiteral("frmStartup"));
    EXPECT_EQ(splash.loads, 1);
    EXPECT_TRUE(startup.Visible());
    main.Splashed(true);
    startup.Hide();
    main.MDIForm_Activate();
    EXPECT_FALSE(startup.Visible()) << "later activations do nothing";
    EXPECT_EQ(splash.loads, 1);
}

TEST_F(MainWindow, SignedOutPromptCancelLeavesEverything)
{
    frmAppMain& main = showMain();
    appMain::setPicMenuWidth(200);
    ProbeForm& editor = probeFor(QStringLiteral("frmProbeEditor"));
    editor.Show();

    struct Handler {
        const char* name;
        void (frmAppMain::*click)();
    };
    const Handler handlers[] = {
        {"mnuAccountInfo_Click", &frmAppMain::mnuAccountInfo_Click},
        {"mnuSNA_Click", &frmAppMain::mnuSNA_Click},
        {"mnuFeedback_Click", &frmAppMain::mnuFeedback_Click},
        {"mnuChangePassword_Click", &frmAppMain::mnuChangePassword_Click},
    };
    for (const Handler& h : handlers) {
        pl::MessageBoxSeam::clear();
        pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Cancel);
        (main.*h.click)();
        ASSERT_EQ(pl::MessageBoxSeam::shown().size(), 1) << h.name;
        const auto& box = pl::MessageBoxSeam::shown().first();
        EXPECT_EQ(box.prompt, kPrompt);
        EXPECT_EQ(box.buttons, pl::MsgBoxButtons::OkCancel);
        EXPECT_EQ(box.icon, pl::MsgBoxIcon::Question);
        EXPECT_EQ(box.title, QStringLiteral("PELMOR Version 1.0"));
        EXPECT_TRUE(editor.Visible()) << h.name;
        EXPECT_EQ(appMain::picMenuWidth(), 200) << h.name;
        EXPECT_EQ(pl::Forms::find(QStringLiteral("frmStartup")), nullptr) << h.name;
    }
}

TEST_F(MainWindow, SignedOutPromptOkReturnsToTheStartWindow)
{
    frmAppMain& main = showMain();
    appMain::setPicMenuWidth(200);
    ProbeForm& editor = probeFor(QStringLiteral("frmProbeEditor"));
    editor.Show();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Ok);
    main.mnuAccountInfo_Click();
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    EXPECT_FALSE(editor.Visible());
    EXPECT_TRUE(IsFormLoaded(editor)) << "hidden, not unloaded";
    EXPECT_TRUE(probeFor(QStringLiteral("frmStartup")).Visible());
    EXPECT_FALSE(IsFormLoaded(probeFor(QStringLiteral("frmAccountInformation"))));
}

TEST_F(MainWindow, SignedInMenuItemsOpenOrBringToFront)
{
    frmAppMain& main = showMain();
    signInState().gboolLoggedIn = true;
    main.mnuAccountInfo_Click();
    ProbeForm& account = probeFor(QStringLiteral("frmAccountInformation"));
    EXPECT_TRUE(account.Visible());
    EXPECT_EQ(account.loads, 1);
    EXPECT_EQ(pl::Forms::activeChild(), &account);

    main.mnuFeedback_Click();
    EXPECT_EQ(pl::Forms::activeChild(), pl::Forms::find(QStringLiteral("frmFeedbacks")));
    main.mnuAccountInfo_Click();
    EXPECT_EQ(pl::Forms::activeChild(), &account) << "brought to the front";
    EXPECT_EQ(account.loads, 1);

    // Hidden at a sign-out, shown again as it was at the next opening.
    main.mCloseAllChildForms();
    EXPECT_FALSE(account.Visible());
    main.mnuAccountInfo_Click();
    EXPECT_TRUE(account.Visible());
    EXPECT_EQ(account.loads, 1);
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());

    main.mnuChangePassword_Click();
    EXPECT_TRUE(probeFor(QStringLiteral("frmChangePassword")).Visible());
}

TEST_F(MainWindow, AboutOpensInAnyState)
{
    frmAppMain& main = showMain();
    main.mnuAbout_Click();
    EXPECT_TRUE(probeFor(QStringLiteral("frmAbout")).Visible());
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
}

TEST_F(MainWindow, CloseUnloadsTheActiveChildOnly)
{
    frmAppMain& main = showMain();
    main.mnuClose_Click(); // nothing active: nothing happens
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());

    ProbeForm& first = probeFor(QStringLiteral("frmProbeA"));
    ProbeForm& second = probeFor(QStringLiteral("frmProbeB"));
    first.Show();
    second.Show();
    main.mnuClose_Click();
    EXPECT_EQ(second.unloads, 1);
    EXPECT_FALSE(IsFormLoaded(second));
    EXPECT_TRUE(IsFormLoaded(first));
}

TEST_F(MainWindow, ExitUnloadsEveryChildThenTheMainWindow)
{
    frmAppMain& main = showMain();
    ProbeForm& editor = probeFor(QStringLiteral("frmProbeEditor"));
    editor.Show();
    editor.Hide();
    QSignalSpy ended(&main, &pl::Form::unloaded);
    main.mnuExit_Click();
    EXPECT_EQ(editor.unloads, 1) << "hidden windows go too";
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(main.IsLoaded());
    EXPECT_TRUE(pl::Forms::loaded().isEmpty());
    setStatus(QStringLiteral("Uploading completed...")); // a late status of a window's work
    EXPECT_FALSE(main.IsLoaded()) << "no status brings the main window back";
}

TEST_F(MainWindow, ExitWritesTerminatingProgram)
{
    frmAppMain& main = showMain();
    QLabel* status = appMain::lblStatus();
    QPointer<QLabel> guard(status);
    main.MDIForm_Unload();
    EXPECT_EQ(status->text(), QStringLiteral("Terminating program..."));
}

TEST_F(MainWindow, StatusStripDoubleClickShowsTheStartWindowOnly)
{
    frmAppMain& main = showMain();
    appMain::setPicMenuWidth(160);
    ProbeForm& editor = probeFor(QStringLiteral("frmProbeEditor"));
    editor.Show();
    QWidget* strip = main.widget()->findChild<QWidget*>(QStringLiteral("picStatus"));
    ASSERT_NE(strip, nullptr);
    QTest::mouseDClick(strip, Qt::LeftButton);
    EXPECT_TRUE(probeFor(QStringLiteral("frmStartup")).Visible());
    EXPECT_TRUE(editor.Visible());
    EXPECT_EQ(appMain::picMenuWidth(), 160);
}

TEST_F(MainWindow, ResizeKeepsThePanelWidth)
{
    frmAppMain& main = showMain();
    appMain::setPicMenuWidth(200);
    const int before = appMain::picMenuWidth();
    main.widget()->resize(main.widget()->width() + 300, main.widget()->height() + 100);
    settle();
    EXPECT_EQ(appMain::picMenuWidth(), before);
}

TEST_F(MainWindow, ExitUnloadsEveryOneOfSeveralChildren)
{
    frmAppMain& main = showMain();
    QList<ProbeForm*> children;
    for (const char* name : {"frmProbeA", "frmProbeB", "frmProbeC", "frmProbeD"}) {
        ProbeForm& child = probeFor(QString::fromLatin1(name));
        child.Show();
        children << &child;
    }
    main.mnuExit_Click();
    for (ProbeForm* child : children) {
        EXPECT_EQ(child->unloads, 1) << child->Name().toStdString();
        EXPECT_FALSE(child->IsLoaded()) << child->Name().toStdString();
    }
    EXPECT_TRUE(pl::Forms::loaded().isEmpty());
}

TEST_F(MainWindow, OpensMaximizedOverTheScreensWorkArea)
{
    frmAppMain& main = showMain();
    EXPECT_TRUE(main.widget()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(main.widget()->frameGeometry(), main.widget()->screen()->availableGeometry());
}

TEST_F(MainWindow, ChildWindowIsMovedJustFarEnoughToStandInsideTheWorkArea)
{
    showMain();
    ProbeForm& child = probeFor(QStringLiteral("frmProbeChild"));
    child.Show();
    settle();
    const QSize room = pl::Forms::mdiArea()->viewport()->size();
    const QSize size = child.frame()->size();
    const int right = room.width() - size.width();
    const int bottom = room.height() - size.height();
    ASSERT_GT(right, 100);
    ASSERT_GT(bottom, 100);
    struct Case {
        const char* name;
        QPoint asked;
        QPoint placed;
    };
    const Case cases[] = {
        {"fits", {40, 30}, {40, 30}},
        {"fits in the corner", {right, bottom}, {right, bottom}},
        {"past the right edge", {right + 25, 30}, {right, 30}},
        {"past the bottom edge", {40, bottom + 7}, {40, bottom}},
        {"past both", {right + 1, bottom + 300}, {right, bottom}},
        {"above and left of the area", {-20, -5}, {0, 0}},
    };
    for (const Case& c : cases) {
        child.move(c.asked);
        EXPECT_EQ(child.frame()->pos(), c.placed) << c.name;
    }
    child.move(pl::pointFromTwips(600, 450));
    EXPECT_EQ(child.pos(), pl::pointFromTwips(600, 450)) << "a position that fits stands as computed";

    // Larger than the area: its top left corner stays in view and the area scrolls to the rest.
    child.frame()->resize(room + QSize(50, 50));
    child.move(pl::pointFromTwips(75, 75));
    EXPECT_EQ(child.frame()->pos(), QPoint(0, 0));
}
