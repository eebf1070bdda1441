#include "services/countries.h"
#include "services/serviceaddress.h"
#include "shell/frmAccountInformation.h"
#include "shell/frmAppMain.h"
#include "shell/frmSplash.h"
#include "shell/frmStartup.h"
#include "shell/wsexchange.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "services/modPelmor.h"
#include "support/mainwindow.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QColor kRefused(255, 192, 192);
const QColor kWhite(255, 255, 255);

frmStartup* startup()
{
    return static_cast<frmStartup*>(pl::Forms::find(QStringLiteral("frmStartup")));
}

class StartWindow : public ServiceTest, protected WindowControls<startup> {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        frmAppMain& main = showMainWindow();
        QApplication::setActiveWindow(main.widget());
        frmStartup::instance().Show();
        settle();
    }

    static bool startupLoaded() { return startup() && startup()->IsLoaded(); }
    static QColor back(QWidget* box) { return box->palette().color(QPalette::Base); }
    static QString wire(const QString& value) { return encodeQueryValue(value); }
    // The request line up to its "now" value, which the test cannot know to the second.
    QString sentWithoutNow(int index) const
    {
        const QString line = server.requestLines().value(index);
        return line.left(line.indexOf(QLatin1String("&now=")));
    }

    void fillSignUp(const QString& first, const QString& last, int country, const QString& email,
                    const QString& password)
    {
        edit("txtFirstName")->setText(first);
        edit("txtLastName")->setText(last);
        ctl<QComboBox>("cboCountry")->setCurrentIndex(country);
        edit("txtUserEmail")->setText(email);
        edit("txtUserPassword")->setText(password);
    }
};

} // namespace

TEST_F(StartWindow, ShowsAsABorderlessChildThatDisablesTheMenusAndFillsTheEmail)
{
    ASSERT_TRUE(startupLoaded());
    EXPECT_TRUE(startup()->Visible());
    EXPECT_TRUE(startup()->frame()->windowFlags() & Qt::FramelessWindowHint);
    for (QAction* item : {appMain::mnuClose(), appMain::mnuAccountInfo(), appMain::mnuChangePassword(),
                          appMain::mnuSNA(), appMain::mnuFeedback()})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(appMain::mnuExit()->isEnabled());
    EXPECT_TRUE(appMain::mnuAbout()->isEnabled());

    auto* country = ctl<QComboBox>("cboCountry");
    EXPECT_EQ(country->count(), 240);
    EXPECT_EQ(country->currentIndex(), -1);
    EXPECT_EQ(country->itemText(1), QStringLiteral("Aringland Islands"));
    EXPECT_EQ(country->itemText(239), QStringLiteral("Zimbabwe"));
    EXPECT_FALSE(ctl<QGroupBox>("frmLogin")->isVisible());
    EXPECT_FALSE(ctl<QGroupBox>("frmRegister")->isVisible());
    for (const char* name : {"txtPassword", "txtUserPassword"}) {
        edit(name)->setText(QStringLiteral("pw"));
        EXPECT_EQ(edit(name)->displayText(), QStringLiteral("**")) << name;
        edit(name)->clear();
    }

    // Each activation puts the last user name into the e-mail box, except the product word.
    struct Case {
        const char* userName;
        const char* shown;
    };
    for (const Case& c : {Case{"Pelmor", ""}, Case{"PELMOR", "PELMOR"}, Case{" a@b.c ", " a@b.c "}}) {
        signInState().gstrUserName = QString::fromLatin1(c.userName);
        edit("txtEmail")->setText(QStringLiteral("typed"));
        pl::Forms::find(QStringLiteral("frmAppMain"))->ZOrder();
        startup()->Hide();
        startup()->Show();
        EXPECT_EQ(edit("txtEmail")->text(), QString::fromLatin1(c.shown)) << c.userName;
    }
}

TEST_F(StartWindow, SignInChecksTrimmedFieldsAndSendsNothingOnAFailure)
{
    struct Case {
        const char* email;
        const char* password;
        const char* box;
        const char* message;
    };
    const Case cases[] = {
        {"", "pw", "txtEmail", "The field Email is required, please fill it up."},
        {"   ", "pw", "txtEmail", "The field Email is required, please fill it up."},
        {"a@b.c", "", "txtPassword", "The field Password is required, please fill it up."},
        {"a@b.c", "  ", "txtPassword", "The field Password is required, please fill it up."},
    };
    for (const Case& c : cases) {
        startup()->Hide();
        startup()->Show();
        pl::MessageBoxSeam::clear();
        edit("txtEmail")->setText(QString::fromLatin1(c.email));
        edit("txtPassword")->setText(QString::fromLatin1(c.password));
        startup()->cmdSignin_Click();
        ASSERT_EQ(pl::MessageBoxSeam::shown().size(), 1) << c.email;
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().prompt, QString::fromLatin1(c.message));
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().title, QStringLiteral("PELMOR Version 1.0"));
        EXPECT_EQ(back(edit(c.box)), kRefused) << c.box;
        EXPECT_EQ(QApplication::focusWidget(), edit(c.box)) << c.box;
    }
    settle();
    EXPECT_TRUE(server.requestLines().isEmpty());
    EXPECT_FALSE(ctl<QTimer>("tmrLoginTimeout")->isActive());

    // Typing into a coloured box makes that box white; the other stays coloured.
    startup()->Hide();
    startup()->Show();
    edit("txtEmail")->clear();
    edit("txtPassword")->clear();
    startup()->cmdSignin_Click();
    edit("txtEmail")->setText(QStringLiteral("x@y.z"));
    startup()->cmdSignin_Click();
    EXPECT_EQ(back(edit("txtPassword")), kRefused);
    QTest::keyClick(edit("txtEmail"), Qt::Key_A);
    EXPECT_EQ(back(edit("txtEmail")), kWhite);
    EXPECT_EQ(back(edit("txtPassword")), kRefused);
}

TEST_F(StartWindow, SignInSendsTheFieldsUntrimmedAndSignsTheMemberInOnOne)
{
    frmAppMain& main = frmAppMain::instance();
    signInState().gstrMemberID = QStringLiteral("None");
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>" + kProfile));
    edit("txtEmail")->setText(QStringLiteral(" ann@x.org "));
    edit("txtPassword")->setText(QStringLiteral("p&q=r#s+t"));
    startup()->cmdSignin_Click();
    const QString url = ctl<QPlainTextEdit>("URLString2")->toPlainText();
    EXPECT_TRUE(url.startsWith(server.baseUrl()
                               + QStringLiteral("ws-login.php?username=%20ann%40x.org%20"
                                                "&password=p%26q%3Dr%23s%2Bt&now=")))
        << url.toStdString();
    settleExchange("wbWSLogin");

    ASSERT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(sentWithoutNow(0),
              QStringLiteral("GET /ws-login.php?username=%20ann%40x.org%20&password=p%26q%3Dr%23s%2Bt"));
    EXPECT_TRUE(server.requestLines().first().endsWith(QStringLiteral(" HTTP/1.1")));

    EXPECT_TRUE(signInState().gboolLoggedIn);
    EXPECT_EQ(signInState().gstrUserName, QStringLiteral(" ann@x.org "));
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("M42"));
    EXPECT_EQ(signInState().gstrFirstName, QStringLiteral("Ann"));
    EXPECT_EQ(signInState().gvarLastName.toString(), QStringLiteral("Lee"));
    EXPECT_EQ(signInState().gstrCountry, QStringLiteral("Chad"));
    EXPECT_EQ(signInState().gstrPosition, QStringLiteral("Editor"));
    EXPECT_EQ(signInState().gstrCompany, QStringLiteral("Acme & Co"));
    EXPECT_EQ(signInState().gstrAboutUs, QStringLiteral("We write."));
    EXPECT_EQ(signInState().gstrLogoFileName, QStringLiteral("logo.jpg"));
    EXPECT_EQ(signInState().gstrWebsite, QStringLiteral("http://acme.example"));
    EXPECT_EQ(signInState().gstrContactNumber, QStringLiteral("555-1"));
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("LOGGED IN"));
    EXPECT_EQ(status(), QStringLiteral("Signing in successfully."));
    EXPECT_TRUE(prompts().isEmpty());

    // The window is gone with its instance, and the main window is handed over.
    EXPECT_EQ(pl::Forms::find(QStringLiteral("frmStartup")), nullptr);
    EXPECT_FALSE(IsFormLoaded(*pl::Forms::instance<frmAccountInformation>()))
        << "a profile with an about-us text opens no account window";
    EXPECT_EQ(appMain::picMenuWidth(),
              pl::pixelsX(static_cast<double>(qRound64(pl::twipsX(main.widget()->width())) / 5)));
    EXPECT_GT(appMain::picMenuWidth(), 0);
    EXPECT_EQ(appMain::tvMenu()->width(), appMain::picMenuWidth());
    EXPECT_EQ(appMain::tvMenu()->height(), std::max(0, pl::pixelsY(pl::twipsY(appMain::picMenu()->height()) - 150)));
    for (QAction* item :
         {appMain::mnuAccountInfo(), appMain::mnuChangePassword(), appMain::mnuSNA(), appMain::mnuFeedback()})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral(" ann@x.org "));
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign out"));
}

TEST_F(StartWindow, ASignInWithoutAboutUsOpensTheAccountWindowForSetup)
{
    QByteArray profile = kProfile;
    profile.replace("<aboutus>We write.</aboutus>", "<aboutus></aboutus>");
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>" + profile));
    edit("txtEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    settleExchange("wbWSLogin");
    pl::Form* account = pl::Forms::instance<frmAccountInformation>();
    ASSERT_TRUE(IsFormLoaded(*account));
    EXPECT_TRUE(account->Visible());
    EXPECT_EQ(account->widget()->findChild<QLabel*>(QStringLiteral("Heading"))->text(),
              QStringLiteral("Setup Account Information"));
    EXPECT_TRUE(signInState().gboolLoggedIn);
}

TEST_F(StartWindow, AProfileWithAMissingElementChangesNothingOfTheSignInState)
{
    QByteArray profile = kProfile;
    profile.replace("<website>http://acme.example</website>", "");
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>" + profile));
    signInState().gstrMemberID = QStringLiteral("None");
    edit("txtEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    settleExchange("wbWSLogin");

    EXPECT_EQ(prompts(),
              QStringList{QStringLiteral("91\r\n\r\nObject variable or With block variable not set\r\n\r\n"
                                         "mGetLoginResponseData")});
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Critical);
    EXPECT_FALSE(signInState().gboolLoggedIn);
    EXPECT_TRUE(signInState().gstrUserName.isEmpty());
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("None"));
    EXPECT_TRUE(signInState().gstrFirstName.isEmpty());
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("NOT LOGGED IN"));
    EXPECT_NE(status(), QStringLiteral("Signing in successfully."));
    EXPECT_TRUE(startupLoaded());
    EXPECT_TRUE(startup()->Visible());
    EXPECT_EQ(appMain::picMenuWidth(), 0) << "no hand-over";
    EXPECT_FALSE(ctl<QTimer>("tmrLoginTimeout")->isActive());
}

TEST_F(StartWindow, RefusalsOfTheSignInSignTheMemberOut)
{
    struct Case {
        const char* code;
        const char* status;
        const char* message;
        const char* box;
    };
    const Case cases[] = {
        {"2", "Invalid email.", "The email address you entered is invalid, please check.", "txtEmail"},
        {"3", "Incorrect password.", "The password you entered is incorrect, please try again.", "txtPassword"},
    };
    const QString longText(150, QLatin1Char('e'));
    for (const Case& c : cases) {
        pl::MessageBoxSeam::clear();
        signInState().gboolLoggedIn = true;
        frmAppMain::instance().mLoadMenus();
        server.enqueue(TestHttpServer::reply(QByteArray("<resultset>") + c.code + "</resultset>"));
        edit("txtEmail")->setText(longText);
        edit("txtPassword")->setText(longText);
        startup()->cmdSignin_Click();
        settleExchange("wbWSLogin");
        SCOPED_TRACE(c.code);
        EXPECT_EQ(status(), QString::fromLatin1(c.status));
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
        EXPECT_FALSE(signInState().gboolLoggedIn);
        EXPECT_EQ(QApplication::focusWidget(), edit(c.box));
        EXPECT_EQ(edit(c.box)->selectionStart(), 0);
        EXPECT_EQ(edit(c.box)->selectedText().size(), 100);
        EXPECT_FALSE(ctl<QTimer>("tmrLoginTimeout")->isActive());
        EXPECT_TRUE(startupLoaded());
        EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign out"))
            << "the tree keeps its leaf until it is rebuilt";
        auto* login = startup()->widget()->findChild<WSExchange*>(QStringLiteral("wbWSLogin"));
        EXPECT_FALSE(login->LocationURL().contains(QLatin1String("ws-login.php"))) << "reset navigation";
    }
}

TEST_F(StartWindow, AnUnnamedCodeDoesNothingAndTheFlagStays)
{
    signInState().gboolLoggedIn = true;
    setStatus(QStringLiteral("before"));
    server.enqueue(TestHttpServer::reply("<resultset> 1</resultset>" + kProfile));
    edit("txtEmail")->setText(QStringLiteral("a@b.c"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    settleExchange("wbWSLogin");
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_TRUE(signInState().gboolLoggedIn);
    EXPECT_TRUE(signInState().gstrMemberID.isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Signing in, please wait..."));
    EXPECT_FALSE(ctl<QTimer>("tmrLoginTimeout")->isActive());
    EXPECT_TRUE(startupLoaded());
}

TEST_F(StartWindow, ASignInThatSucceedsWhileTheTimeOutMessageIsOpenIsKept)
{
    server.enqueue(TestHttpServer::held());
    edit("txtEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    ASSERT_TRUE(server.waitForRequests(1));
    for (int i = 1; i <= 19; ++i)
        startup()->tmrLoginTimeout_Timer();
    // The reply comes while the member reads the time-out message: the window signs the member
    // in and closes under the open box.
    pl::MessageBoxSeam::setOnShow([this](const pl::MessageBoxSeam::Shown&) {
        server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>" + kProfile));
        EXPECT_TRUE(QTest::qWaitFor([] { return !startupLoaded(); }, 5000));
        settle();
    });
    startup()->tmrLoginTimeout_Timer();
    EXPECT_EQ(prompts(), QStringList{kTimedOut});
    EXPECT_TRUE(signInState().gboolLoggedIn);
    EXPECT_EQ(status(), QStringLiteral("Signing in successfully.")) << "no time-out status after the window went";
    EXPECT_GT(appMain::picMenuWidth(), 0);
}

TEST_F(StartWindow, AReplyThatIsNoXmlIsReportedAndTheTimeOutFollows)
{
    server.enqueue(TestHttpServer::reply("<resultset>1"));
    edit("txtEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    settleExchange("wbWSLogin");
    EXPECT_EQ(prompts(),
              QStringList{QStringLiteral("91\r\n\r\nObject variable or With block variable not set\r\n\r\n"
                                         "mGetLoginResponseData")});
    EXPECT_EQ(status(), QStringLiteral("Signing in, please wait...")) << "the start window writes no error status";
    EXPECT_TRUE(ctl<QTimer>("tmrLoginTimeout")->isActive());
    for (int i = 1; i <= 20; ++i)
        startup()->tmrLoginTimeout_Timer();
    EXPECT_EQ(prompts().last(), kTimedOut);
}

TEST_F(StartWindow, EnterMovesThroughTheFieldsAndRunsTheGroupsButton)
{
    QWidget* window = startup()->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    server.setDefaultAnswer(TestHttpServer::held());

    edit("txtEmail")->setFocus();
    edit("txtEmail")->setText(QStringLiteral("a@b.c"));
    QTest::keyClick(edit("txtEmail"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit("txtPassword"));
    // Enter in the password box runs the button, checks included.
    QTest::keyClick(edit("txtPassword"), Qt::Key_Enter);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The field Password is required, please fill it up.")});
    EXPECT_EQ(QApplication::focusWidget(), edit("txtPassword"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    QTest::keyClick(edit("txtPassword"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("cmdSignin"));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(server.targets().first().startsWith(QStringLiteral("/ws-login.php?username=a%40b.c&password=pw&now=")));

    pl::MessageBoxSeam::clear();
    edit("txtFirstName")->setFocus();
    QTest::keyClick(edit("txtFirstName"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit("txtLastName"));
    QTest::keyClick(edit("txtLastName"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ctl<QComboBox>("cboCountry"));
    QTest::keyClick(ctl<QComboBox>("cboCountry"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit("txtUserEmail"));
    QTest::keyClick(edit("txtUserEmail"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit("txtUserPassword"));
    QTest::keyClick(edit("txtUserPassword"), Qt::Key_Return);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The field First Name is required, please fill it up.")});
    EXPECT_EQ(QApplication::focusWidget(), edit("txtFirstName"));

    // Entering the sign-in boxes selects their first 100 characters.
    edit("txtEmail")->setText(QString(120, QLatin1Char('x')));
    edit("txtEmail")->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(edit("txtEmail")->selectionStart(), 0);
    EXPECT_EQ(edit("txtEmail")->selectedText().size(), 100);
    edit("txtPassword")->setText(QStringLiteral("short"));
    edit("txtPassword")->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(edit("txtPassword")->selectionStart(), 0);
    EXPECT_EQ(edit("txtPassword")->selectionLength(), 5);
}

TEST_F(StartWindow, SignUpChecksTheFieldsInOrder)
{
    struct Case {
        const char* first;
        const char* last;
        int country;
        const char* email;
        const char* password;
        const char* box;
        const char* message;
    };
    const Case cases[] = {
        {"", "L", 3, "a@b", "pw", "txtFirstName", "The field First Name is required, please fill it up."},
        {"F", "", 3, "a@b", "pw", "txtLastName", "The field Last Name is required, please fill it up."},
        {"F", "L", -1, "a@b", "pw", "cboCountry", "The field Country is required, please select in the list."},
        {"F", "L", 3, "", "pw", "txtUserEmail", "The field Email is required, please fill it up."},
        {"F", "L", 3, "ab.c", "pw", "txtUserEmail", "Invalid email address, please check."},
        {"F", "L", 3, "a@b", "", "txtUserPassword", "The field Password is required, please fill it up."},
    };
    for (const Case& c : cases) {
        pl::MessageBoxSeam::clear();
        fillSignUp(QString::fromLatin1(c.first), QString::fromLatin1(c.last), c.country, QString::fromLatin1(c.email),
                   QString::fromLatin1(c.password));
        startup()->cmdSignup_Click();
        SCOPED_TRACE(c.message);
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        QWidget* box = ctl<QWidget>(c.box);
        EXPECT_EQ(back(box), kRefused);
        EXPECT_EQ(QApplication::focusWidget(), box);
        if (QString::fromLatin1(c.email) == QLatin1String("ab.c")) {
            EXPECT_EQ(edit("txtUserEmail")->selectedText(), QStringLiteral("ab.c"))
                << "the invalid address is selected";
        }
    }
    // A selection in the country box makes it white again.
    ctl<QComboBox>("cboCountry")->setCurrentIndex(-1);
    startup()->cmdSignup_Click();
    EXPECT_EQ(back(ctl<QComboBox>("cboCountry")), kRefused);
    ctl<QComboBox>("cboCountry")->setCurrentIndex(5);
    EXPECT_EQ(back(ctl<QComboBox>("cboCountry")), kWhite);
    settle();
    EXPECT_TRUE(server.requestLines().isEmpty());
}

TEST_F(StartWindow, SignUpSendsTheFieldsAsTheyStandAndClearsThemOnOne)
{
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    fillSignUp(QStringLiteral("  Ann"), QStringLiteral("O'Lee"),
               int(countryList().indexOf(QStringLiteral("Lao People's Democratic Republic"))), QStringLiteral("@"),
               QStringLiteral("p w&x"));
    startup()->cmdSignup_Click();
    EXPECT_EQ(status(), QStringLiteral("Signing up, please wait..."));
    EXPECT_TRUE(ctl<QPlainTextEdit>("URLString")->toPlainText().startsWith(server.baseUrl() + "ws-register.php?"));
    settleExchange("wbWSRegister");
    ASSERT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(sentWithoutNow(0),
              QStringLiteral("GET /ws-register.php?fname=%20%20Ann&lname=O%27Lee&country=")
                  + wire(QStringLiteral("Lao People's Democratic Republic"))
                  + QStringLiteral("&email=%40&password=p%20w%26x"));

    EXPECT_EQ(status(), QStringLiteral("Signing up successfully."));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Thank you for using Pelmor.")});
    EXPECT_EQ(edit("txtEmail")->text(), QStringLiteral("@"));
    EXPECT_TRUE(edit("txtPassword")->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), edit("txtPassword"));
    for (const char* name : {"txtFirstName", "txtLastName", "txtUserEmail", "txtUserPassword"})
        EXPECT_TRUE(edit(name)->text().isEmpty()) << name;
    EXPECT_EQ(ctl<QComboBox>("cboCountry")->currentIndex(), -1);
    EXPECT_FALSE(signInState().gboolLoggedIn);
    // The timer is off: no time-out follows.
    EXPECT_FALSE(ctl<QTimer>("tmrRegisterTimeout")->isActive());
}

TEST_F(StartWindow, SignUpRefusalsKeepTheFields)
{
    struct Case {
        const char* code;
        const char* status;
        const char* message;
    };
    const Case cases[] = {
        {"2", "Email is already in use. ", "Email is already in use."},
        {"4", "Unknown error occured. ", "An unknown error has occured."},
        {" 1", "Unknown error occured. ", "An unknown error has occured."},
    };
    for (const Case& c : cases) {
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(QByteArray("<resultset>") + c.code + "</resultset>"));
        fillSignUp(QStringLiteral("F"), QStringLiteral("L"), 0, QStringLiteral("f@l"), QStringLiteral("pw"));
        startup()->cmdSignup_Click();
        settleExchange("wbWSRegister");
        SCOPED_TRACE(c.code);
        EXPECT_EQ(status(), QString::fromLatin1(c.status));
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(edit("txtUserEmail")->text(), QStringLiteral("f@l"));
        EXPECT_FALSE(ctl<QTimer>("tmrRegisterTimeout")->isActive());
    }
}

TEST_F(StartWindow, WorkOfflineHandsOverWithoutSigningIn)
{
    startup()->cmdWorkOffline_Click();
    settle();
    EXPECT_FALSE(startupLoaded());
    EXPECT_EQ(status(), QStringLiteral("Working offline"));
    EXPECT_FALSE(signInState().gboolLoggedIn);
    EXPECT_GT(appMain::picMenuWidth(), 0);
    EXPECT_TRUE(appMain::tvMenu()->isVisible());
    for (QAction* item :
         {appMain::mnuAccountInfo(), appMain::mnuChangePassword(), appMain::mnuSNA(), appMain::mnuFeedback()})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    EXPECT_FALSE(appMain::mnuClose()->isEnabled());
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("Pelmor"));
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign in"));
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("NOT LOGGED IN"));

    // The next showing starts afresh.
    frmStartup& again = frmStartup::instance();
    again.Show();
    EXPECT_TRUE(edit("txtFirstName")->text().isEmpty());
    EXPECT_FALSE(ctl<QTimer>("tmrLoginTimeout")->isActive());
}

TEST_F(StartWindow, ClosingTheWindowEndsItsPendingExchange)
{
    server.setDefaultAnswer(TestHttpServer::held());
    edit("txtEmail")->setText(QStringLiteral("a@b.c"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startup()->cmdSignin_Click();
    ASSERT_TRUE(server.waitForRequests(1));
    startup()->cmdWorkOffline_Click();
    server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>" + kProfile));
    QTest::qWait(100);
    settle();
    EXPECT_FALSE(signInState().gboolLoggedIn);
    EXPECT_EQ(status(), QStringLiteral("Working offline"));
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(StartWindow, ExitEndsTheProgramWithoutHandOver)
{
    frmAppMain& main = frmAppMain::instance();
    QString statusAtUnload;
    bool menuAtUnload = true;
    double panelAtUnload = -1;
    bool mainUnloaded = false;
    QObject context; // ends the connections with the test
    QObject::connect(startup(), &pl::Form::unloaded, &context, [&] {
        statusAtUnload = status();
        menuAtUnload = appMain::mnuAccountInfo()->isEnabled();
        panelAtUnload = appMain::picMenuWidth();
    });
    QObject::connect(&main, &pl::Form::unloaded, &context, [&] { mainUnloaded = true; });
    startup()->cmdExit_Click();
    EXPECT_TRUE(mainUnloaded);
    EXPECT_FALSE(IsFormLoaded(main));
    EXPECT_EQ(statusAtUnload, QStringLiteral("Teminating program..."));
    EXPECT_FALSE(menuAtUnload) << "no hand-over";
    EXPECT_DOUBLE_EQ(panelAtUnload, 0);
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(StartWindow, DoubleClickingAFrameTogglesItsHiddenFrame)
{
    server.enqueue(TestHttpServer::reply("<resultset>4</resultset>"));
    edit("txtEmail")->setText(QStringLiteral("a@b.c"));
    edit("txtPassword")->setText(QStringLiteral("secret"));
    startup()->cmdSignin_Click();
    settleExchange("wbWSLogin");
    auto* signIn = ctl<QGroupBox>("frmSignIn");
    QTest::mouseDClick(signIn, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(ctl<QGroupBox>("frmLogin")->isVisible());
    EXPECT_TRUE(ctl<QPlainTextEdit>("URLString2")->toPlainText().contains(QLatin1String("password=secret")));
    EXPECT_EQ(ctl<QPlainTextEdit>("wbWSLoginPage")->toPlainText(), QStringLiteral("<resultset>4</resultset>"));
    EXPECT_TRUE(ctl<QPlainTextEdit>("URLString2")->isReadOnly());
    EXPECT_FALSE(ctl<QGroupBox>("frmRegister")->isVisible());
    QTest::mouseDClick(signIn, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(ctl<QGroupBox>("frmLogin")->isVisible());

    QTest::mouseDClick(ctl<QGroupBox>("frmSignUp"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(ctl<QGroupBox>("frmRegister")->isVisible());
}

namespace {
class ProgramRun : public ServiceTest, protected WindowControls<startup> {
protected:
    static frmStartup& startWindow() { return frmStartup::instance(); }
};
} // namespace

TEST_F(ProgramRun, StartSignUpSignInSignOutOfflineAndExit)
{
    frmAppMain& main = frmAppMain::instance();
    main.Show();
    auto* splash = static_cast<frmSplash*>(pl::Forms::find(QStringLiteral("frmSplash")));
    ASSERT_NE(splash, nullptr);
    for (int i = 0; i < 6; ++i)
        splash->Starter_Timer();
    settle();
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Ready"));
    ASSERT_TRUE(startWindow().Visible());

    // Sign up.
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    edit("txtFirstName")->setText(QStringLiteral("Ann"));
    edit("txtLastName")->setText(QStringLiteral("Lee"));
    ctl<QComboBox>("cboCountry")->setCurrentIndex(0);
    edit("txtUserEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtUserPassword")->setText(QStringLiteral("pw"));
    ctl<QPushButton>("cmdSignup")->click();
    settleExchange("wbWSRegister");
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Signing up successfully."));
    EXPECT_EQ(edit("txtEmail")->text(), QStringLiteral("ann@x.org"));

    // Sign in.
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>" + kProfile));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    ctl<QPushButton>("cmdSignin")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return signInState().gboolLoggedIn; }, 5000));
    settle();
    EXPECT_EQ(appMain::node(QStringLiteral("Main"))->text(0), QStringLiteral("ann@x.org"));
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("LOGGED IN"));
    EXPECT_GT(appMain::picMenuWidth(), 0);
    EXPECT_EQ(server.targets().value(1).section(QLatin1Char('&'), 0, 1),
              QStringLiteral("/ws-login.php?username=ann%40x.org&password=pw"));

    // Sign out from the tree, then in again: the e-mail box is empty for the product word.
    main.tvMenu_NodeClick(appMain::node(QStringLiteral("LOGIN")));
    EXPECT_FALSE(signInState().gboolLoggedIn);
    ASSERT_TRUE(startWindow().Visible());
    EXPECT_TRUE(edit("txtEmail")->text().isEmpty());
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>" + kProfile));
    edit("txtEmail")->setText(QStringLiteral("ann@x.org"));
    edit("txtPassword")->setText(QStringLiteral("pw"));
    startWindow().cmdSignin_Click();
    ASSERT_TRUE(QTest::qWaitFor([] { return signInState().gboolLoggedIn; }, 5000));
    settle();
    EXPECT_EQ(appMain::node(QStringLiteral("LOGIN"))->text(0), QStringLiteral("Sign out"));

    // Back to the start window by the status strip, then offline, then exit.
    main.picStatus_DblClick();
    ASSERT_TRUE(startWindow().Visible());
    EXPECT_EQ(edit("txtEmail")->text(), QStringLiteral("ann@x.org"));
    startWindow().cmdWorkOffline_Click();
    settle();
    EXPECT_EQ(appMain::lblStatus()->text(), QStringLiteral("Working offline"));
    EXPECT_TRUE(signInState().gboolLoggedIn) << "working offline changes nothing of the sign-in";
    main.picStatus_DblClick();
    startWindow().cmdExit_Click();
    EXPECT_FALSE(IsFormLoaded(main));
    EXPECT_EQ(server.requestLines().size(), 3);
    EXPECT_TRUE(pl::MessageBoxSeam::shown().size() == 1) << "only the sign-up's thanks";
}

TEST_F(StartWindow, TheHiddenLabelsTurnBoldUnderTheMouse)
{
    const auto bold = [] {
        QString pattern;
        for (int i = 1; i <= 5; ++i) {
            auto* label = ctl<QLabel>(QStringLiteral("PressRelease%1").arg(i).toLatin1().constData());
            EXPECT_FALSE(label->isVisible());
            pattern += label->font().bold() ? QLatin1Char('B') : QLatin1Char('-');
        }
        return pattern;
    };
    EXPECT_EQ(ctl<QLabel>("PressRelease1")->text(), QStringLiteral("File ..."));
    EXPECT_EQ(ctl<QLabel>("PressRelease5")->text(), QStringLiteral("Press Releases"));
    startup()->PressRelease3_MouseMove();
    EXPECT_EQ(bold(), QStringLiteral("--B--"));
    startup()->PressRelease1_MouseMove();
    EXPECT_EQ(bold(), QStringLiteral("B----"));
    startup()->Form_MouseMove();
    EXPECT_EQ(bold(), QStringLiteral("-----"));
}
