#include "support/apptest.h"
#include "support/probeform.h"

#include "editors/frmArticle.h"
#include "editors/frmClassifiedAds.h"
#include "editors/frmPressRelease.h"
#include "platform/form.h"
#include "services/documenteditor.h"
#include "shell/frmAbout.h"
#include "shell/frmAccountInformation.h"
#include "shell/frmAppMain.h"
#include "shell/frmChangePassword.h"
#include "shell/frmFeedbacks.h"
#include "shell/frmSocialNetworkAccounts.h"
#include "shell/frmSplash.h"
#include "shell/frmStartup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

namespace {

// Built as a layout class that the Designer generates is: setupUi makes the controls on the top
// widget. Counts its instances, so that a test sees when the window drops it.
struct PlainLayout {
    PlainLayout() { ++alive; }
    ~PlainLayout() { --alive; }
    void setupUi(QWidget* top)
    {
        label = new QLabel(top);
        label->setObjectName(QStringLiteral("Label"));
    }
    QLabel* label = nullptr;
    static int alive;
};
int PlainLayout::alive = 0;

// A layout drawn on a main window.
struct MainWindowLayout {
    void setupUi(QMainWindow* top) { top->setObjectName(QStringLiteral("MainWindow")); }
};

class frmPlainTest : public pl::UiForm<frmPlainTest, PlainLayout> {
    Q_OBJECT

public:
    frmPlainTest()
        : UiForm(Kind::Dialog)
    {
    }

    QLabel* label() const { return ui ? ui->label : nullptr; }
    // The top widgets controlsCreated was given, one per load.
    QList<QWidget*> created;

protected:
    void controlsCreated(QWidget* top) override { created.append(top); }
};

class frmMainWindowTest : public pl::UiForm<frmMainWindowTest, MainWindowLayout> {
    Q_OBJECT

public:
    frmMainWindowTest()
        : UiForm(Kind::Dialog)
    {
    }
};

} // namespace

class Windows : public AppTest { };

TEST_F(Windows, EachWindowIsReachedByItsClassUnderItsOwnName)
{
    const auto check = [](pl::Form& form, const char* name) {
        const QString expected = QString::fromLatin1(name);
        EXPECT_EQ(form.Name(), expected);
        EXPECT_EQ(pl::Forms::find(expected), &form) << name;
        EXPECT_EQ(pl::Forms::instance(expected), &form) << name;
        EXPECT_FALSE(form.IsLoaded()) << name << ": reaching a window does not load it";
    };
    check(frmAppMain::instance(), "frmAppMain");
    check(frmStartup::instance(), "frmStartup");
    check(frmSplash::instance(), "frmSplash");
    check(frmAbout::instance(), "frmAbout");
    check(frmAccountInformation::instance(), "frmAccountInformation");
    check(frmChangePassword::instance(), "frmChangePassword");
    check(frmFeedbacks::instance(), "frmFeedbacks");
    check(frmSocialNetworkAccounts::instance(), "frmSocialNetworkAccounts");
    check(frmPressRelease::instance(), "frmPressRelease");
    check(frmArticle::instance(), "frmArticle");
    check(frmClassifiedAds::instance(), "frmClassifiedAds");
}

TEST_F(Windows, TheEditorsAreKnownByNameBeforeAnythingReachesThemByClass)
{
    for (const char* name : {"frmPressRelease", "frmArticle", "frmClassifiedAds"}) {
        pl::Form* editor = pl::Forms::instance(QString::fromLatin1(name));
        ASSERT_NE(editor, nullptr) << name;
        EXPECT_NE(dynamic_cast<DocumentEditor*>(editor), nullptr) << name;
    }
}

TEST_F(Windows, AStandInUnderAWindowsNameIsWhatTheWindowsCallersReach)
{
    registerProbe(QStringLiteral("frmMainWindowTest"), pl::Form::Kind::Dialog);
    pl::Form* reached = pl::Forms::instance<frmMainWindowTest>();
    EXPECT_NE(dynamic_cast<ProbeForm*>(reached), nullptr) << "the window itself replaced the stand-in";
    EXPECT_EQ(pl::Forms::find<frmMainWindowTest>(), reached);
    EXPECT_EQ(pl::Forms::instance<frmMainWindowTest>(), reached);
}

TEST_F(Windows, TheLayoutLivesAsLongAsTheControls)
{
    frmPlainTest form;
    EXPECT_EQ(form.Name(), QStringLiteral("frmPlainTest"));
    EXPECT_EQ(PlainLayout::alive, 0);

    form.Load();
    EXPECT_EQ(PlainLayout::alive, 1);
    ASSERT_NE(form.label(), nullptr);
    EXPECT_EQ(form.label()->parentWidget(), form.widget());
    EXPECT_EQ(form.created, QList<QWidget*>{form.widget()});

    form.Unload();
    EXPECT_EQ(PlainLayout::alive, 0);
    EXPECT_EQ(form.label(), nullptr);

    // The next load builds fresh controls and adds to them again.
    form.Load();
    EXPECT_EQ(PlainLayout::alive, 1);
    ASSERT_EQ(form.created.size(), 2);
    EXPECT_EQ(form.created.last(), form.widget());
    EXPECT_EQ(form.label()->parentWidget(), form.widget());
}

TEST_F(Windows, AWindowDeletedWhileLoadedTakesItsLayoutAlong)
{
    {
        frmPlainTest form;
        form.Load();
        EXPECT_EQ(PlainLayout::alive, 1);
    }
    EXPECT_EQ(PlainLayout::alive, 0);
}

TEST_F(Windows, TheTopWidgetIsOfTheKindTheLayoutWasDrawnOn)
{
    frmMainWindowTest form;
    form.Load();
    EXPECT_NE(qobject_cast<QMainWindow*>(form.widget()), nullptr);
    EXPECT_EQ(form.widget()->objectName(), QStringLiteral("MainWindow"));
}

TEST_F(Windows, AYieldGuardTellsWhatTheYieldLeftOfTheWindow)
{
    ProbeForm kept(QStringLiteral("frmKept"), pl::Form::Kind::Dialog);
    kept.Load();
    pl::YieldGuard keptGuard(kept);
    EXPECT_TRUE(keptGuard.yield().loaded());
    EXPECT_TRUE(keptGuard.there());

    ProbeForm unloaded(QStringLiteral("frmUnloaded"), pl::Form::Kind::Dialog);
    unloaded.Load();
    QTimer::singleShot(0, &unloaded, [&unloaded] { unloaded.Unload(); });
    pl::YieldGuard unloadedGuard(unloaded);
    EXPECT_FALSE(unloadedGuard.yield().loaded());
    EXPECT_TRUE(unloadedGuard.there());

    auto* deleted = new ProbeForm(QStringLiteral("frmDeleted"), pl::Form::Kind::Dialog);
    deleted->Load();
    QTimer::singleShot(0, QCoreApplication::instance(), [deleted] { delete deleted; });
    pl::YieldGuard deletedGuard(*deleted);
    EXPECT_FALSE(deletedGuard.yield().there());
    EXPECT_FALSE(deletedGuard.loaded());

    // Held by a part of the controls: the part's end counts, even with the window still loaded.
    ProbeForm owner(QStringLiteral("frmOwner"), pl::Form::Kind::Dialog);
    owner.Load();
    auto* part = new QObject(owner.widget());
    QTimer::singleShot(0, QCoreApplication::instance(), [part] { delete part; });
    pl::YieldGuard partGuard(*part, &owner);
    EXPECT_FALSE(partGuard.yield().there());
    EXPECT_FALSE(partGuard.loaded());
    EXPECT_TRUE(owner.IsLoaded());

    auto* lasting = new QObject(owner.widget());
    pl::YieldGuard noWindowGuard(*lasting, nullptr);
    EXPECT_TRUE(noWindowGuard.yield().there());
    EXPECT_FALSE(noWindowGuard.loaded());
}

#include "test_windows.moc"
