#include "shell/frmAppMain.h"
#include "shell/frmStartup.h"
#include "shell/ilImages.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "services/documenteditor.h"
#include "services/modPelmor.h"
#include "support/apptest.h"
#include "support/mainwindow.h"
#include "support/signin.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

namespace {

// Stands in for an editor: counts the calls of its public members.
class EditorStub : public DocumentEditor {
    Q_OBJECT

public:
    explicit EditorStub(const QString& name)
        : DocumentEditor(name, Kind::MdiChild)
    {
    }

    void NewFile() override { calls << QStringLiteral("NewFile:") + (Visible() ? "shown" : "hidden"); }
    void OpenFile() override { calls << QStringLiteral("OpenFile:") + (Visible() ? "shown" : "hidden"); }

    static QStringList calls;

protected:
    QWidget* createControls() override
    {
        auto* w = new QWidget;
        w->resize(200, 100);
        return w;
    }
    void controlsDestroyed() override { }
};

QStringList EditorStub::calls;

class TreeMenu : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        for (const char* name : {"frmPressRelease", "frmArticle", "frmClassifiedAds", "frmAccountInformation"}) {
            const QString form = QString::fromLatin1(name);
            pl::Forms::registerForm(form, [form] { return new EditorStub(form); });
        }
        // The tree menu gets its editors from the factory it was handed: here, the stand-ins.
        frmAppMain::setDocumentEditors([](DocumentKind kind) -> DocumentEditor& {
            const char* name = kind == DocumentKind::PressRelease ? "frmPressRelease"
                : kind == DocumentKind::Article                   ? "frmArticle"
                                                                  : "frmClassifiedAds";
            return *static_cast<EditorStub*>(form(name));
        });
        EditorStub::calls.clear();
        showMainWindow();
        openPanel();
    }

    static frmAppMain& main() { return frmAppMain::instance(); }
    static void openPanel()
    {
        appMain::setPicMenuWidth(3000);
        appMain::tvMenu()->resize(200, 400);
        appMain::tvMenu()->setVisible(true);
        settle();
    }
    // A real mouse click on the node's text.
    static void click(const QString& key)
    {
        QTreeWidget* tree = appMain::tvMenu();
        QTreeWidgetItem* item = appMain::node(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        ASSERT_TRUE(rect.isValid()) << key.toStdString() << " is not shown";
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static bool expanded(const char* key) { return appMain::node(QString::fromLatin1(key))->isExpanded(); }
    static pl::Form* form(const char* name) { return pl::Forms::instance(QString::fromLatin1(name)); }
    static bool startupShown()
    {
        pl::Form* startup = pl::Forms::find(QStringLiteral("frmStartup"));
        return startup && startup->Visible();
    }
    static QImage picture(QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage(); }
};

} // namespace

TEST_F(TreeMenu, BuildsTheSixteenNodesInOrderWithTheirPictures)
{
    struct Node {
        const char* key;
        const char* parent;
        const char* text;
        int picture;
    };
    const Node expected[] = {
        {"Main", "", "Pelmor", 1},
        {"SEP1", "Main", " ", 0},
        {"PR", "Main", "Press Releases", 2},
        {"PRO", "PR", "Open File", 5},
        {"PRC", "PR", "Create New", 6},
        {"SEP2", "Main", " ", 0},
        {"AB", "Main", "Articles / Blogs", 3},
        {"ABO", "AB", "Open File", 5},
        {"ABC", "AB", "Create New", 6},
        {"SEP4", "Main", " ", 0},
        {"CA", "Main", "Classified Ads", 4},
        {"CAO", "CA", "Open File", 5},
        {"CAC", "CA", "Create New", 6},
        {"SEP5", "Main", " ", 0},
        {"SEP6", "Main", " ", 0},
        {"LOGIN", "Main", "Sign in", 7},
    };
    const QList<QIcon> images = loadTreeImages();
    ASSERT_EQ(images.size(), 8);
    // Drawn only when first asked for; before that each tells the sizes a 16-pixel picture would.
    const QIcon plain(QPixmap(16, 16));
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(8, 8), QSize(20, 12), QSize(12, 20), QSize(0, 0)})
        EXPECT_EQ(loadTreeImages().at(2).actualSize(size), plain.actualSize(size))
            << size.width() << "x" << size.height();
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(images[i].pixmap(16, 16).toImage(), images[j].pixmap(16, 16).toImage()) << i << " " << j;

    // Rebuilding twice leaves one tree, not two.
    main().mLoadMenus();
    QTreeWidget* tree = appMain::tvMenu();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        ASSERT_LT(index, 16);
        const Node& n = expected[index];
        QTreeWidgetItem* item = *it;
        SCOPED_TRACE(n.key);
        EXPECT_EQ(item, appMain::node(QString::fromLatin1(n.key)));
        EXPECT_EQ(item->text(0), QString::fromLatin1(n.text));
        EXPECT_EQ(item->parent(), *n.parent ? appMain::node(QString::fromLatin1(n.parent)) : nullptr);
        if (n.picture) {
            EXPECT_EQ(picture(item), images[n.picture - 1].pixmap(16, 16).toImage());
        } else {
            EXPECT_TRUE(item->icon(0).isNull());
        }
    }
    EXPECT_EQ(index, 16);
    EXPECT_TRUE(expanded("Main"));
    EXPECT_FALSE(expanded("PR"));
    EXPECT_FALSE(expanded("AB"));
    EXPECT_FALSE(expanded("CA"));
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    signInState().gboolLoggedIn = true;
    signInState().gstrUserName = QStringLiteral("ann@x.org");
    main().mLoadMenus();
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("ann@x.org"));
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign out"));
    EXPECT_EQ(picture(appMain::node(QStringLiteral("LOGIN"))), images[7].pixmap(16, 16).toImage());
}

TEST_F(TreeMenu, CategoriesOpenAsAnAccordion)
{
    click(QStringLiteral("CA"));
    EXPECT_TRUE(expanded("CA"));
    EXPECT_FALSE(expanded("PR"));
    EXPECT_FALSE(expanded("AB"));
    click(QStringLiteral("PR"));
    EXPECT_TRUE(expanded("PR"));
    EXPECT_FALSE(expanded("CA"));
    click(QStringLiteral("PR"));
    EXPECT_TRUE(expanded("PR")) << "a second click leaves it open";
    click(QStringLiteral("AB"));
    EXPECT_TRUE(expanded("AB"));
    EXPECT_FALSE(expanded("PR"));
    EXPECT_FALSE(expanded("CA"));
    // Spacers do nothing.
    click(QStringLiteral("SEP2"));
    EXPECT_TRUE(expanded("AB"));
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    EXPECT_EQ(pl::Forms::loaded().size(), 1);
}

TEST_F(TreeMenu, TheRootOpensTheAccountWindowWheneverThereIsAMemberId)
{
    click(QStringLiteral("Main"));
    EXPECT_FALSE(IsFormLoaded(*form("frmAccountInformation"))) << "no member id";

    // The id loaded from the settings opens it, signed in or not.
    signInState().gstrMemberID = QStringLiteral("None");
    click(QStringLiteral("Main"));
    ASSERT_TRUE(form("frmAccountInformation")->Visible());
    // Clicking again brings it to the front without a second instance.
    form("frmPressRelease")->Show();
    click(QStringLiteral("Main"));
    EXPECT_EQ(pl::Forms::activeChild(), form("frmAccountInformation"));
}

TEST_F(TreeMenu, DocumentLeavesOpenTheirEditorAndCallItsMember)
{
    struct Leaf {
        const char* category;
        const char* key;
        const char* form;
        const char* member;
    };
    const Leaf leaves[] = {
        {"PR", "PRO", "frmPressRelease", "OpenFile"},  {"PR", "PRC", "frmPressRelease", "NewFile"},
        {"AB", "ABO", "frmArticle", "OpenFile"},       {"AB", "ABC", "frmArticle", "NewFile"},
        {"CA", "CAO", "frmClassifiedAds", "OpenFile"}, {"CA", "CAC", "frmClassifiedAds", "NewFile"},
    };
    for (const Leaf& leaf : leaves) {
        EditorStub::calls.clear();
        click(QString::fromLatin1(leaf.category));
        click(QString::fromLatin1(leaf.key));
        SCOPED_TRACE(leaf.key);
        EXPECT_TRUE(form(leaf.form)->Visible());
        EXPECT_EQ(pl::Forms::activeChild(), form(leaf.form));
        EXPECT_EQ(EditorStub::calls, QStringList{QString::fromLatin1(leaf.member) + QStringLiteral(":shown")});
    }

    // An open editor behind another is brought to the front; a hidden one is shown again.
    EditorStub::calls.clear();
    click(QStringLiteral("PR"));
    click(QStringLiteral("PRC"));
    EXPECT_EQ(pl::Forms::activeChild(), form("frmPressRelease"));
    form("frmPressRelease")->Hide();
    click(QStringLiteral("PRC"));
    EXPECT_TRUE(form("frmPressRelease")->Visible());
    EXPECT_EQ(EditorStub::calls, (QStringList{QStringLiteral("NewFile:shown"), QStringLiteral("NewFile:shown")}));
}

TEST_F(TreeMenu, SignOutClearsTheStateLocallyAndShowsTheStartWindow)
{
    signInState().gboolLoggedIn = true;
    signInState().gstrUserName = QStringLiteral("ann@x.org");
    signInState().gstrMemberID = QStringLiteral("M42");
    signInState().gstrFirstName = QStringLiteral("Ann");
    signInState().gstrAboutUs = QStringLiteral("We write.");
    appMain::lblLoginStatus()->setText(QStringLiteral("LOGGED IN"));
    main().mLoadMenus();
    click(QStringLiteral("PR"));
    click(QStringLiteral("PRC"));
    ASSERT_TRUE(form("frmPressRelease")->Visible());

    click(QStringLiteral("LOGIN"));
    EXPECT_FALSE(signInState().gboolLoggedIn);
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("NOT LOGGED IN"));
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Has logged out"));
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign in"));
    EXPECT_TRUE(signInState().gstrMemberID.isEmpty());
    EXPECT_EQ(signInState().gstrUserName, QStringLiteral("Pelmor"));
    EXPECT_EQ(signInState().gstrFirstName, QStringLiteral("Ann")) << "the profile stays";
    EXPECT_EQ(signInState().gstrAboutUs, QStringLiteral("We write."));
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    EXPECT_TRUE(IsFormLoaded(*form("frmPressRelease"))) << "hidden, not unloaded";
    EXPECT_FALSE(form("frmPressRelease")->Visible());
    EXPECT_TRUE(startupShown());
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("ann@x.org"))
        << "the root is renewed only by the next build";
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());

    // Working offline now rebuilds the tree around the product word; the root opens nothing.
    frmStartup::instance().cmdWorkOffline_Click();
    settle();
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("Pelmor"));
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign in"));
    click(QStringLiteral("Main"));
    EXPECT_FALSE(IsFormLoaded(*form("frmAccountInformation")));
}

TEST_F(TreeMenu, SignInLeafChangesNothingButShowsTheStartWindow)
{
    signInState().gstrMemberID = QStringLiteral("None");
    signInState().gstrUserName = QStringLiteral("Someone");
    setStatus(QStringLiteral("Working offline"));
    form("frmArticle")->Show();
    click(QStringLiteral("LOGIN"));
    EXPECT_FALSE(signInState().gboolLoggedIn);
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("None"));
    EXPECT_EQ(signInState().gstrUserName, QStringLiteral("Someone"));
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Working offline"));
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    EXPECT_FALSE(form("frmArticle")->Visible());
    EXPECT_TRUE(startupShown());
}

#include "test_treemenu.moc"
