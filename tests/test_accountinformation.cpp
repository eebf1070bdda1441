#include "services/serviceaddress.h"
#include "shell/frmAccountInformation.h"
#include "shell/frmAppMain.h"
#include "shell/frmStartup.h"
#include "shell/wsexchange.h"

#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "services/countries.h"
#include "services/modPelmor.h"
#include "support/mainwindow.h"
#include "support/probeform.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString kEmptyUpdate =
    QStringLiteral("GET /ws-updateinfo.php?mem_id=M42&fname=&lname=&country=&position=&company="
                   "&aboutus=&logo=&website=&contactno= HTTP/1.1");

QByteArray pngBytes(const QSize& size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

frmAccountInformation* account()
{
    return static_cast<frmAccountInformation*>(pl::Forms::find(QStringLiteral("frmAccountInformation")));
}

class AccountWindow : public ServiceTest, protected WindowControls<account> {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        registerProbe(QStringLiteral("frmChildStub"));
        frmAppMain& main = showMainWindow();
        QApplication::setActiveWindow(main.widget());
        appMain::mnuAccountInfo()->setEnabled(true);
        signIn();
    }

    // The sign-in state as a sign-in leaves it.
    void signIn()
    {
        signInState().gboolLoggedIn = true;
        signInState().gstrUserName = QStringLiteral("ann@x.org");
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrFirstName = QStringLiteral("Ann");
        signInState().gvarLastName = QStringLiteral("Lee");
        signInState().gstrCountry = QStringLiteral("Chad");
        signInState().gstrPosition = QStringLiteral("Editor");
        signInState().gstrCompany = QStringLiteral("Acme & Co");
        signInState().gstrAboutUs = QStringLiteral("We write.\nEvery day.");
        signInState().gstrLogoFileName = QStringLiteral("logo.png");
        signInState().gstrWebsite = QStringLiteral("http://acme.example");
        signInState().gstrContactNumber = QStringLiteral("555-1");
    }
    static void open() { appMain::mnuAccountInfo()->trigger(); }
    static bool accountLoaded() { return account() && account()->IsLoaded(); }
    static QLabel* logo() { return ctl<QLabel>("Logo"); }
    static QTimer* timer() { return ctl<QTimer>("tmrUpdateTimeout"); }
    static WSExchange* exchange() { return ctl<WSExchange>("wbWSAccount"); }
    // Switches to another child window and back, as the member would.
    static void switchAwayAndBack()
    {
        pl::Forms::instance(QStringLiteral("frmChildStub"))->Show();
        ASSERT_EQ(pl::Forms::activeChild(), pl::Forms::find(QStringLiteral("frmChildStub")));
        open();
        ASSERT_EQ(pl::Forms::activeChild(), account());
    }
    static void clearAll()
    {
        for (const char* name : {"FirstName", "LastName", "Position", "Company", "Email", "Website", "ContactNumber"})
            edit(name)->clear();
        ctl<QComboBox>("Country")->setCurrentIndex(-1);
        ctl<QPlainTextEdit>("AboutUs")->clear();
        account()->ClearLogo_Click();
    }
};

} // namespace

TEST_F(AccountWindow, OpensAtItsPlaceAndShowsTheProfileOfTheSignIn)
{
    writeFile(QStringLiteral("Files/logo.png"), pngBytes(QSize(12, 8), Qt::red));
    QString statusAtActivation;
    open();
    ASSERT_TRUE(accountLoaded());
    EXPECT_TRUE(account()->Visible());
    EXPECT_EQ(account()->Caption(), QStringLiteral("Account Information"));
    EXPECT_EQ(account()->Heading()->text(), QStringLiteral("Account Information"));
    EXPECT_EQ(account()->pos(), pl::pointFromTwips(500, 500));
    EXPECT_EQ(account()->frame()->pos(), QPoint(pl::pixelsX(500), pl::pixelsY(500)));
    EXPECT_EQ(status(), QStringLiteral("Account information"));

    EXPECT_EQ(edit("FirstName")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(edit("LastName")->text(), QStringLiteral("Lee"));
    EXPECT_EQ(edit("Position")->text(), QStringLiteral("Editor"));
    EXPECT_EQ(edit("Company")->text(), QStringLiteral("Acme & Co"));
    EXPECT_EQ(edit("Email")->text(), QStringLiteral("ann@x.org"));
    EXPECT_EQ(ctl<QComboBox>("Country")->count(), 240);
    EXPECT_EQ(ctl<QComboBox>("Country")->currentText(), QStringLiteral("Chad"));
    EXPECT_EQ(edit("Website")->text(), QStringLiteral("http://acme.example"));
    EXPECT_EQ(edit("ContactNumber")->text(), QStringLiteral("555-1"));
    EXPECT_EQ(ctl<QPlainTextEdit>("AboutUs")->toPlainText(), QStringLiteral("We write.\nEvery day."));
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("logo.png"));
    EXPECT_TRUE(edit("FileName")->isReadOnly());
    EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
    EXPECT_EQ(QApplication::focusWidget(), edit("FirstName"));
    EXPECT_EQ(ctl<QPushButton>("OpenLogo")->text(), QStringLiteral("Open Log"));
    EXPECT_FALSE(ctl<QFrame>("frmAccountInformation")->isVisible());
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(server.requestLines().isEmpty()) << "nothing is sent on opening";
}

TEST_F(AccountWindow, EveryActivationRefillsFromTheSignInState)
{
    writeFile(QStringLiteral("Files/logo.png"), pngBytes(QSize(12, 8), Qt::red));
    writeFile(QStringLiteral("Files/broken.png"), "not a picture");
    open();
    // Unsent edits and a cleared logo are lost on the return from another child window.
    edit("FirstName")->setText(QStringLiteral("Edited"));
    ctl<QPlainTextEdit>("AboutUs")->setPlainText(QStringLiteral("typed"));
    account()->ClearLogo_Click();
    EXPECT_TRUE(edit("FileName")->text().isEmpty());
    EXPECT_FALSE(pl::hasPicture(logo()));
    switchAwayAndBack();
    EXPECT_EQ(edit("FirstName")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(ctl<QPlainTextEdit>("AboutUs")->toPlainText(), QStringLiteral("We write.\nEvery day."));
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("logo.png"));
    EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
    EXPECT_TRUE(QFile::exists(filesPath(QStringLiteral("logo.png")))) << "clearing deletes no file";

    // A country not in the list, exactly, selects nothing; a logo that cannot be loaded leaves
    // the picture as it was; nothing is reported.
    struct Case {
        const char* country;
        int index;
        const char* logoName;
    };
    const Case cases[] = {
        {"chad", -1, "missing.png"},
        {"", -1, ""},
        {"Zimbabwe", 239, "broken.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        signInState().gstrCountry = QString::fromLatin1(c.country);
        signInState().gstrLogoFileName = QString::fromLatin1(c.logoName);
        switchAwayAndBack();
        EXPECT_EQ(ctl<QComboBox>("Country")->currentIndex(), c.index);
        EXPECT_EQ(edit("FileName")->text(), QString::fromLatin1(c.logoName));
        EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
        EXPECT_EQ(edit("FirstName")->text(), QStringLiteral("Ann")) << "the statements after it still run";
    }
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(AccountWindow, UpdateSendsTheTenKeysWithTheValuesWhole)
{
    open();
    server.setDefaultAnswer(TestHttpServer::reply("<resultset>3</resultset>"));

    // Every box empty: every key goes with an empty value, the member id as the state holds it.
    clearAll();
    setStatus(QStringLiteral("before"));
    account()->Update_Click();
    EXPECT_EQ(status(), QStringLiteral("before")) << "no status on sending";
    EXPECT_TRUE(timer()->isActive());
    settleExchange("wbWSAccount");
    ASSERT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(server.requestLines().last(), kEmptyUpdate);

    // Values with "&", "#", "=", blanks and non-ASCII arrive whole; the e-mail is never sent.
    clearAll();
    edit("FirstName")->setText(QStringLiteral(" A&nn "));
    edit("LastName")->setText(QStringLiteral("L\u00e9e#1"));
    ctl<QComboBox>("Country")->setCurrentIndex(
        int(countryList().indexOf(QStringLiteral("Lao People's Democratic Republic"))));
    edit("Position")->setText(QStringLiteral("a=b"));
    edit("Company")->setText(QStringLiteral("Acme & Co"));
    ctl<QPlainTextEdit>("AboutUs")->setPlainText(QStringLiteral("Line 1\nLine 2+"));
    edit("Website")->setText(QStringLiteral("http://x.example/?q=1"));
    edit("ContactNumber")->setText(QStringLiteral("555 1"));
    edit("Email")->setText(QStringLiteral("edited@x.org"));
    account()->Update_Click();
    settleExchange("wbWSAccount");
    ASSERT_EQ(server.requestLines().size(), 2);
    EXPECT_EQ(server.requestLines().last(),
              QStringLiteral("GET /ws-updateinfo.php?mem_id=M42&fname=%20A%26nn%20&lname=L%C3%A9e%231"
                             "&country=Lao%20People%27s%20Democratic%20Republic&position=a%3Db&company=Acme%20%26%20Co&"
                             "aboutus=Line%201%0ALine%202%2B&logo="
                             "&website=http%3A%2F%2Fx.example%2F%3Fq%3D1&contactno=555%201 HTTP/1.1"));
    EXPECT_FALSE(server.requestLines().last().contains(QLatin1String("edited")));
    EXPECT_FALSE(server.requestLines().last().contains(QLatin1String("now=")));

    // "3" is no code of this window: nothing is shown, the timer is off, the reset follows.
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Parsing server response..."));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(exchange()->LocationURL().contains(QLatin1String("ws-updateinfo.php")));
    EXPECT_EQ(signInState().gstrFirstName, QStringLiteral("Ann")) << "the update never writes the sign-in state";
}

TEST_F(AccountWindow, ResultsOneAndTwoAreShownAndTheNextActivationShowsTheSignInProfile)
{
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"1", "Account has been updated successfully."},
        {"2", "An unknown error occured during update."},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(QByteArray("<resultset>") + c.code + "</resultset>"));
        edit("Company")->setText(QStringLiteral("New Co"));
        QString statusAtBox;
        pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) { statusAtBox = status(); });
        account()->Update_Click();
        settleExchange("wbWSAccount");
        pl::MessageBoxSeam::setOnShow({});
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().title, gstrAppTitle);
        EXPECT_EQ(statusAtBox, QString::fromLatin1(c.text));
        EXPECT_EQ(status(), QString::fromLatin1(c.text));
        EXPECT_FALSE(timer()->isActive());
        EXPECT_FALSE(exchange()->LocationURL().contains(QLatin1String("ws-updateinfo.php")));
        EXPECT_EQ(edit("Company")->text(), QStringLiteral("New Co"));
        EXPECT_EQ(signInState().gstrCompany, QStringLiteral("Acme & Co"));
        switchAwayAndBack();
        EXPECT_EQ(edit("Company")->text(), QStringLiteral("Acme & Co"));
    }
}

TEST_F(AccountWindow, TheReturnFromAMessageBoxIsNoActivation)
{
    open();
    // As the window system does: the box takes the activation while it is open and gives it
    // back to the main window once it is closed.
    QWidget box;
    pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) {
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
    });
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    edit("Company")->setText(QStringLiteral("New Co"));
    account()->Update_Click();
    settleExchange("wbWSAccount");
    ASSERT_EQ(prompts(), QStringList{QStringLiteral("Account has been updated successfully.")});
    frmAppMain::instance().widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frmAppMain::instance().widget()));
    settle();
    pl::MessageBoxSeam::setOnShow({});
    EXPECT_EQ(edit("Company")->text(), QStringLiteral("New Co"));
    EXPECT_EQ(status(), QStringLiteral("Account has been updated successfully."));
}

TEST_F(AccountWindow, AReplyWithoutResultsetIsReportedWithoutReset)
{
    open();
    for (const QByteArray& body : {QByteArray("<result>1</result>"), QByteArray("<resultset>1")}) {
        SCOPED_TRACE(body.toStdString());
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(body));
        QString statusAtReport;
        pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) { statusAtReport = status(); });
        account()->Update_Click();
        settleExchange("wbWSAccount");
        pl::MessageBoxSeam::setOnShow({});
        EXPECT_EQ(statusAtReport, QStringLiteral("An error occured during update."));
        EXPECT_EQ(prompts(),
                  QStringList{QStringLiteral("91\r\n\r\nObject variable or With block variable not set"
                                             "\r\n\r\nmGetRegisterResponseData")});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Critical);
        EXPECT_TRUE(exchange()->LocationURL().contains(QLatin1String("ws-updateinfo.php"))) << "no reset navigation";
        EXPECT_FALSE(timer()->isActive());
    }
}

TEST_F(AccountWindow, ClosingWhileWaitingDropsTheReplyAndTheTicks)
{
    open();
    server.setDefaultAnswer(TestHttpServer::held());
    account()->Update_Click();
    ASSERT_TRUE(server.waitForRequests(1));
    QPointer<QTimer> ticking = timer();
    ASSERT_TRUE(ticking->isActive());
    QTest::mouseClick(ctl<QPushButton>("Close"), Qt::LeftButton);
    EXPECT_FALSE(accountLoaded());
    EXPECT_TRUE(!ticking || !ticking->isActive());
    setStatus(QStringLiteral("after"));
    server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>"));
    QTest::qWait(100);
    settle();
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("after"));
}

TEST_F(AccountWindow, ClosingDuringAYieldEndsTheHandler)
{
    // Closes the window from inside the yield that follows the given status text.
    QTimer closer;
    closer.setInterval(0);
    QString closeAt;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (status() == closeAt && accountLoaded()) {
            closer.stop();
            account()->Close_Click();
        }
    });

    closeAt = QStringLiteral("Account information");
    closer.start();
    open();
    EXPECT_FALSE(accountLoaded());
    settle();

    open();
    ASSERT_TRUE(accountLoaded());
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    account()->Update_Click();
    closeAt = QStringLiteral("Parsing server response...");
    closer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accountLoaded(); }, 5000));
    settle();
    EXPECT_TRUE(prompts().isEmpty()) << "the reply's handling ends with the window";
    EXPECT_EQ(status(), QStringLiteral("Parsing server response..."));
}

TEST_F(AccountWindow, LogoChoiceShowsCopiesOrEndsSilently)
{
    writeFile(QStringLiteral("Files/logo.png"), pngBytes(QSize(12, 8), Qt::red));
    open();
    ASSERT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
    setStatus(QStringLiteral("before"));

    // Cancel: nothing changes, nothing is shown.
    pl::CommonDialogSeam::setNextCancel();
    account()->OpenLogo_Click();
    ASSERT_EQ(pl::CommonDialogSeam::shown().size(), 1);
    const auto& shown = pl::CommonDialogSeam::shown().first();
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.folder, appPath() + QStringLiteral("/Files"));
    EXPECT_EQ(shown.title, QStringLiteral("Open Image"));
    EXPECT_EQ(shown.filter, QStringLiteral("Image File (*.jpg)|*.jpg|All Files (*.*)|*.*"));
    EXPECT_EQ(shown.filterIndex, 1);
    EXPECT_TRUE(shown.fileMustExist);
    EXPECT_FALSE(shown.overwritePrompt);
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("logo.png"));
    EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
    EXPECT_EQ(status(), QStringLiteral("before"));

    // Not a picture: the name shows, the picture stays, nothing is copied.
    const QString text = writeFile(QStringLiteral("elsewhere/notes.jpg"), "plain text");
    pl::CommonDialogSeam::setNextPath(text);
    account()->OpenLogo_Click();
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("notes.jpg"));
    EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(12, 8));
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("notes.jpg"))));

    // A picture from elsewhere: shown and copied into Files over a file of that name.
    writeFile(QStringLiteral("Files/new.png"), "old content");
    const QByteArray picture = pngBytes(QSize(20, 10), Qt::blue);
    const QString chosen = writeFile(QStringLiteral("elsewhere/new.png"), picture);
    pl::CommonDialogSeam::setNextPath(chosen);
    account()->OpenLogo_Click();
    EXPECT_EQ(pl::CommonDialogSeam::shown().last().proposedName, text) << "the path chosen before is proposed";
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("new.png"));
    EXPECT_EQ(pl::pictureOf(logo()).size(), QSize(20, 10));
    EXPECT_EQ(readFile(filesPath(QStringLiteral("new.png"))), picture);
    EXPECT_EQ(signInState().gstrLogoFileName, QStringLiteral("logo.png")) << "the sign-in state is not touched";

    // A picture chosen in Files itself stays as it is.
    const QByteArray own = readFile(filesPath(QStringLiteral("logo.png")));
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("logo.png")));
    account()->OpenLogo_Click();
    EXPECT_EQ(edit("FileName")->text(), QStringLiteral("logo.png"));
    EXPECT_EQ(readFile(filesPath(QStringLiteral("logo.png"))), own);
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_TRUE(server.requestLines().isEmpty()) << "nothing is sent";

    // Only the name goes with the next update.
    server.enqueue(TestHttpServer::reply("<resultset>3</resultset>"));
    pl::CommonDialogSeam::setNextPath(chosen);
    account()->OpenLogo_Click();
    account()->Update_Click();
    settleExchange("wbWSAccount");
    EXPECT_TRUE(server.requestLines().value(0).contains(QLatin1String("&logo=new.png&")));
}

TEST_F(AccountWindow, HeadingDoubleClickShowsTheLastPageLoaded)
{
    open();
    server.enqueue(TestHttpServer::reply("<resultset>3</resultset>"));
    account()->Update_Click();
    settleExchange("wbWSAccount");
    auto* frame = ctl<QFrame>("frmAccountInformation");
    QTest::mouseDClick(account()->Heading(), Qt::LeftButton);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(ctl<QPlainTextEdit>("wbWSAccountPage")->toPlainText(), QStringLiteral("<resultset>3</resultset>"));
    QTest::mouseDClick(account()->Heading(), Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
}

namespace {
class AccountSetup : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        showMainWindow();
        frmStartup::instance().Show();
    }
    static QByteArray profile(const QByteArray& firstName, const QByteArray& aboutUs)
    {
        return "<resultset>1</resultset><memid>M42</memid><fname>" + firstName
            + "</fname><lname>Lee</lname>"
              "<country>Chad</country><position>Editor</position><company>Acme</company><aboutus>"
            + aboutUs + "</aboutus><logo></logo><website></website><contactno></contactno>";
    }
    void signIn(const QByteArray& aboutUs) { signIn(TestHttpServer::reply(profile("Ann", aboutUs))); }
    void signIn(const TestHttpServer::Answer& answer)
    {
        server.enqueue(answer);
        frmStartup& startup = frmStartup::instance();
        startup.widget()->findChild<QLineEdit*>(QStringLiteral("txtEmail"))->setText(QStringLiteral("ann@x.org"));
        startup.widget()->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("pw"));
        startup.cmdSignin_Click();
        ASSERT_TRUE(QTest::qWaitFor([] { return pl::Forms::find(QStringLiteral("frmStartup")) == nullptr; }, 5000));
        settle();
        ASSERT_TRUE(signInState().gboolLoggedIn);
    }
    static frmAccountInformation& account() { return frmAccountInformation::instance(); }
};
} // namespace

TEST_F(AccountSetup, TheSetupHeadingStaysUntilTheWindowIsClosed)
{
    frmAppMain& main = frmAppMain::instance();
    signIn("");
    ASSERT_TRUE(account().Visible());
    EXPECT_EQ(account().Heading()->text(), QStringLiteral("Setup Account Information"));
    EXPECT_EQ(account().widget()->findChild<QLineEdit*>(QStringLiteral("FirstName"))->text(), QStringLiteral("Ann"));

    // Sign out, sign in again (with an about-us text), open from the menu: the heading stays.
    main.tvMenu_NodeClick(appMain::node(QStringLiteral("LOGIN")));
    EXPECT_FALSE(account().Visible());
    signIn("We write.");
    EXPECT_FALSE(account().Visible()) << "a profile with an about-us text opens nothing";
    appMain::mnuAccountInfo()->trigger();
    ASSERT_TRUE(account().Visible());
    EXPECT_EQ(account().Heading()->text(), QStringLiteral("Setup Account Information"));
    EXPECT_EQ(account().widget()->findChild<QPlainTextEdit*>(QStringLiteral("AboutUs"))->toPlainText(),
              QStringLiteral("We write."));

    // Close, then the tree's root: loaded afresh, at its place, with its own heading.
    account().move(pl::pointFromTwips(900, 900));
    account().Close_Click();
    EXPECT_FALSE(IsFormLoaded(account()));
    main.tvMenu_NodeClick(appMain::node(QStringLiteral("Main")));
    ASSERT_TRUE(account().Visible());
    EXPECT_EQ(account().Heading()->text(), QStringLiteral("Account Information"));
    EXPECT_EQ(account().pos(), pl::pointFromTwips(500, 500));
}

// A name as the service may write it: the sign-in state keeps it whole, and the next update sends
// it back whole.
TEST_F(AccountSetup, ANameArrivesWholeInEachCharsetAndTheUpdateSendsItBack)
{
    struct Case {
        const char* name;
        QByteArray firstName;
        QByteArray contentType;
        QByteArray before;
    };
    const Case cases[] = {
        {"ISO-8859-1 by the header", "Ren\xe9", "text/html; charset=ISO-8859-1", ""},
        {"windows-1252 without a charset", "Ren\xe9", "text/html", ""},
        {"UTF-8 by the header", "Ren\xc3\xa9", "text/html; charset=utf-8", ""},
        {"UTF-8 without a charset", "Ren\xc3\xa9", "text/html", ""},
        {"<meta charset>", "Ren\xe9", "text/html", "<meta charset=\"iso-8859-1\" />"},
    };
    frmAppMain& main = frmAppMain::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (signInState().gboolLoggedIn)
            main.tvMenu_NodeClick(appMain::node(QStringLiteral("LOGIN")));
        pl::MessageBoxSeam::clear();
        TestHttpServer::Answer answer = TestHttpServer::reply(c.before + profile(c.firstName, ""));
        answer.contentType = c.contentType;
        signIn(answer);
        EXPECT_EQ(signInState().gstrFirstName, QStringLiteral("Ren\u00e9"));
        ASSERT_TRUE(account().Visible());
        EXPECT_EQ(account().widget()->findChild<QLineEdit*>(QStringLiteral("FirstName"))->text(),
                  QStringLiteral("Ren\u00e9"));

        server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
        account().Update_Click();
        ASSERT_TRUE(QTest::qWaitFor([] { return !prompts().isEmpty(); }, 5000));
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("Account has been updated successfully.")});
        EXPECT_TRUE(server.requestLines().last().startsWith(
            QStringLiteral("GET /ws-updateinfo.php?mem_id=M42&fname=Ren%C3%A9&lname=Lee&")))
            << server.requestLines().last().toStdString();
    }
}
