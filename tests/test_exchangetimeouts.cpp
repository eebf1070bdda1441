#include "shell/frmAccountInformation.h"
#include "shell/frmAppMain.h"
#include "shell/frmChangePassword.h"
#include "shell/frmStartup.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "support/mainwindow.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

// Each exchange with the service counts the seconds of its request in the status line; at its
// limit it tells the member the connection timed out, and an answer that comes later is still
// handled.

namespace {

frmStartup* startup()
{
    return static_cast<frmStartup*>(pl::Forms::find(QStringLiteral("frmStartup")));
}
frmAccountInformation* account()
{
    return static_cast<frmAccountInformation*>(pl::Forms::find(QStringLiteral("frmAccountInformation")));
}
frmChangePassword* dialog()
{
    return static_cast<frmChangePassword*>(pl::Forms::find(QStringLiteral("frmChangePassword")));
}

bool startupLoaded()
{
    return startup() && startup()->IsLoaded();
}
bool accountLoaded()
{
    return account() && account()->IsLoaded();
}
bool dialogLoaded()
{
    return dialog() && dialog()->IsLoaded();
}

class ExchangeTest;

struct TimeOutCase {
    const char* name;
    // Shows the window, sends the request with its answer held, and ticks up to the limit.
    std::function<void(ExchangeTest&)> countToTheLimit;
    // The timer's tick that reaches the limit.
    std::function<void()> tick;
    const char* timedOutStatus;
    std::function<QTimer*()> timer;
    // What follows the time-out, given the status that stood while the message was shown.
    std::function<void(ExchangeTest&, const QString& statusAtBox)> afterTheLimit;
};

void PrintTo(const TimeOutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExchangeTest : public ServiceTest {
public:
    using AppTest::prompts;
    using AppTest::status;
    TestHttpServer& service() { return server; }

    // The start window as the program shows it after the splash.
    static void showStartWindow()
    {
        frmAppMain& main = showMainWindow();
        QApplication::setActiveWindow(main.widget());
        frmStartup::instance().Show();
        settle();
    }
    static void signIn()
    {
        signInState().gboolLoggedIn = true;
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrUserName = QStringLiteral("ann@x.org");
    }
    // Ticks from `first` to `last`, the status showing each tick's count.
    static void countTicks(const std::function<void()>& tick, const char* counting, int first, int last)
    {
        for (int i = first; i <= last; ++i) {
            tick();
            EXPECT_EQ(status(), QString::fromLatin1(counting).arg(i));
        }
    }
};

class ExchangeTimeOut : public ExchangeTest, public ::testing::WithParamInterface<TimeOutCase> { };

// The account window from the main window's menu, signed in.
void showAccountWindow(ExchangeTest& t)
{
    frmAppMain& main = showMainWindow();
    QApplication::setActiveWindow(main.widget());
    appMain::mnuAccountInfo()->setEnabled(true);
    t.signIn();
    appMain::mnuAccountInfo()->trigger();
}
void sendUpdate()
{
    account()->Update_Click();
}
// The password dialog from the main window's menu, signed in.
void showPasswordDialog(ExchangeTest& t)
{
    showMainWindow();
    appMain::setPicMenuWidth(3000);
    t.signIn();
    appMain::lblLoginStatus()->setText(QStringLiteral("LOGGED IN"));
    appMain::mnuChangePassword()->setEnabled(true);
    appMain::mnuChangePassword()->trigger();
    settle();
}
void sendPasswordChange()
{
    ctl<QLineEdit>(dialog(), "Current")->setText(QStringLiteral("old"));
    ctl<QLineEdit>(dialog(), "New")->setText(QStringLiteral("new"));
    ctl<QLineEdit>(dialog(), "Confirm")->setText(QStringLiteral("new"));
    QTest::mouseClick(ctl<QPushButton>(dialog(), "Change"), Qt::LeftButton);
}

void signInTick()
{
    startup()->tmrLoginTimeout_Timer();
}
void signUpTick()
{
    startup()->tmrRegisterTimeout_Timer();
}
void updateTick()
{
    account()->tmrUpdateTimeout_Timer();
}
void changePasswordTick()
{
    dialog()->ChangePasswordTimeout_Timer();
}

const TimeOutCase kCases[] = {
    {"SignIn",
     [](ExchangeTest& t) {
         t.showStartWindow();
         t.service().enqueue(TestHttpServer::held());
         ctl<QLineEdit>(startup(), "txtEmail")->setText(QStringLiteral("ann@x.org"));
         ctl<QLineEdit>(startup(), "txtPassword")->setText(QStringLiteral("pw"));
         startup()->cmdSignin_Click();
         EXPECT_TRUE(ctl<QTimer>(startup(), "tmrLoginTimeout")->isActive());
         t.countTicks(signInTick, "Signing in, please wait... (%1)", 1, 19);
         EXPECT_TRUE(t.prompts().isEmpty());
     },
     signInTick, "Unable to sign in due to internet connection time out.",
     [] { return ctl<QTimer>(startup(), "tmrLoginTimeout"); },
     [](ExchangeTest& t, const QString&) {
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Exclamation);
         EXPECT_TRUE(startup()->Visible());

         ASSERT_TRUE(t.service().waitForRequests(1));
         ASSERT_TRUE(t.service().answerHeld(TestHttpServer::reply("<resultset>1</resultset>" + kProfile)));
         ASSERT_TRUE(QTest::qWaitFor([] { return signInState().gboolLoggedIn; }, 5000));
         settle();
         EXPECT_FALSE(startupLoaded());
         EXPECT_EQ(t.prompts().size(), 1);
     }},
    // The sign-up shares its counter with the sign-in.
    {"SignUp",
     [](ExchangeTest& t) {
         t.showStartWindow();
         t.service().setDefaultAnswer(TestHttpServer::held());
         ctl<QLineEdit>(startup(), "txtEmail")->setText(QStringLiteral("a@b.c"));
         ctl<QLineEdit>(startup(), "txtPassword")->setText(QStringLiteral("pw"));
         startup()->cmdSignin_Click();
         for (int i = 0; i < 5; ++i)
             signInTick();
         ctl<QLineEdit>(startup(), "txtFirstName")->setText(QStringLiteral("F"));
         ctl<QLineEdit>(startup(), "txtLastName")->setText(QStringLiteral("L"));
         ctl<QComboBox>(startup(), "cboCountry")->setCurrentIndex(0);
         ctl<QLineEdit>(startup(), "txtUserEmail")->setText(QStringLiteral("f@l"));
         ctl<QLineEdit>(startup(), "txtUserPassword")->setText(QStringLiteral("pw"));
         startup()->cmdSignup_Click();
         // The sign-in's next tick counts on from the sign-up's start.
         signInTick();
         EXPECT_EQ(t.status(), QStringLiteral("Signing in, please wait... (1)"));
         for (int i = 2; i <= 19; ++i)
             signUpTick();
         EXPECT_EQ(t.status(), QStringLiteral("Signing up, please wait... (19)"));
     },
     signUpTick, "Unable to sign up due to internet connection time out.",
     [] { return ctl<QTimer>(startup(), "tmrRegisterTimeout"); },
     [](ExchangeTest& t, const QString&) {
         EXPECT_TRUE(ctl<QTimer>(startup(), "tmrLoginTimeout")->isActive());
         signInTick();
         EXPECT_EQ(t.status(), QStringLiteral("Signing in, please wait... (0)"));
     }},
    {"AccountUpdate",
     [](ExchangeTest& t) {
         showAccountWindow(t);
         t.service().enqueue(TestHttpServer::held());
         sendUpdate();
         t.countTicks(updateTick, "Updating account information... (%1)", 0, 9);
         EXPECT_TRUE(t.prompts().isEmpty());
     },
     updateTick, "Unable to update account information due to internet connection time out.",
     [] { return ctl<QTimer>(account(), "tmrUpdateTimeout"); },
     [](ExchangeTest& t, const QString& statusAtBox) {
         EXPECT_EQ(statusAtBox, QStringLiteral("Updating account information... (10)"));
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Exclamation);

         ASSERT_TRUE(t.service().waitForRequests(1));
         ASSERT_TRUE(t.service().answerHeld(TestHttpServer::reply("<resultset>1</resultset>")));
         ASSERT_TRUE(QTest::qWaitFor([&] { return t.prompts().size() == 2; }, 5000));
         EXPECT_EQ(t.prompts().last(), QStringLiteral("Account has been updated successfully."));
         EXPECT_EQ(t.status(), QStringLiteral("Account has been updated successfully."));

         // A second update after an answered one counts from (0) again, one second after Update.
         t.service().enqueue(TestHttpServer::held());
         account()->Update_Click();
         ASSERT_TRUE(
             QTest::qWaitFor([&] { return t.status() == QLatin1String("Updating account information... (0)"); }, 2500));
     }},
    {"PasswordChange",
     [](ExchangeTest& t) {
         showPasswordDialog(t);
         ASSERT_TRUE(dialogLoaded());
         t.service().enqueue(TestHttpServer::held());
         sendPasswordChange();
         t.countTicks(changePasswordTick, "Sending request for change password... (%1)", 1, 19);
         EXPECT_TRUE(t.prompts().isEmpty());
     },
     changePasswordTick, "Unable to send request due to internet connection time out.",
     [] { return ctl<QTimer>(dialog(), "ChangePasswordTimeout"); },
     [](ExchangeTest& t, const QString& statusAtBox) {
         EXPECT_EQ(statusAtBox, QStringLiteral("Sending request for change password... (20)"));
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
         EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Exclamation);
         EXPECT_TRUE(dialogLoaded());

         ASSERT_TRUE(t.service().waitForRequests(1));
         ASSERT_TRUE(t.service().answerHeld(TestHttpServer::reply("<resultset>1</resultset>")));
         ASSERT_TRUE(QTest::qWaitFor([] { return !dialogLoaded(); }, 5000));
         settle();
         EXPECT_EQ(t.prompts().last(), QStringLiteral("Password has been changed successfully."));
         EXPECT_TRUE(pl::Forms::find(QStringLiteral("frmStartup"))->Visible());
     }},
};

// The account and password windows turn their timers off when a navigation completes; a whole
// page or an HTTP error is no reply and completes none, so the time-out reports it.
struct NoAnswerCase {
    // The window's row in kCases: its name, tick, timer and time-out status.
    const TimeOutCase& timeOut;
    std::function<void(ExchangeTest&)> show;
    std::function<void()> send;
    std::function<bool()> loaded;
    std::function<WSExchange*()> exchange;
    // What the exchange went to: a reply that is no answer does not reset it.
    const char* page;
    // The ticks that reach the limit, and the status the time-out message is shown over.
    int ticksToTheLimit;
    const char* statusAtTheLimit;
};

void PrintTo(const NoAnswerCase& c, std::ostream* out)
{
    *out << c.timeOut.name;
}

const NoAnswerCase kNoAnswerCases[] = {
    {kCases[2], showAccountWindow, sendUpdate, accountLoaded, [] { return ctl<WSExchange>(account(), "wbWSAccount"); },
     "ws-updateinfo.php", 11, "Updating account information... (10)"},
    {kCases[3], showPasswordDialog, sendPasswordChange, dialogLoaded,
     [] { return ctl<WSExchange>(dialog(), "wbWSChangePassword"); }, "ws-changepassword.php", 20,
     "Sending request for change password... (20)"},
};

class NoAnswer : public ExchangeTest, public ::testing::WithParamInterface<NoAnswerCase> { };

} // namespace

TEST_P(ExchangeTimeOut, TheLimitTickShowsTheMessageAndALateAnswerIsStillHandled)
{
    const TimeOutCase& c = GetParam();
    c.countToTheLimit(*this);
    ASSERT_FALSE(HasFatalFailure());
    QString statusAtBox;
    pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) { statusAtBox = status(); });
    c.tick();
    pl::MessageBoxSeam::setOnShow({});
    EXPECT_EQ(prompts(), QStringList{kTimedOut});
    EXPECT_EQ(status(), QString::fromLatin1(c.timedOutStatus));
    EXPECT_FALSE(c.timer()->isActive());
    c.afterTheLimit(*this, statusAtBox);
}

INSTANTIATE_TEST_SUITE_P(EachExchange, ExchangeTimeOut, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TimeOutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(NoAnswer, AWholePageOrAnHttpErrorEndsInTheTimeOutAtTheLimit)
{
    const NoAnswerCase& c = GetParam();
    struct Reply {
        const char* name;
        TestHttpServer::Answer answer;
    };
    const Reply replies[] = {
        {"whole page",
         TestHttpServer::reply("<html><head><title>Error</title></head><body><resultset>1</resultset></body></html>")},
        {"HTTP 500", TestHttpServer::reply("<resultset>1</resultset>", 500)},
    };
    c.show(*this);
    ASSERT_TRUE(c.loaded());
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.name);
        pl::MessageBoxSeam::clear();
        server.enqueue(r.answer);
        c.send();
        settleExchange(c.exchange());
        EXPECT_TRUE(c.timeOut.timer()->isActive());
        EXPECT_TRUE(c.exchange()->LocationURL().contains(QLatin1String(c.page))) << "no reset navigation";
        QString statusAtBox;
        pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) { statusAtBox = status(); });
        for (int i = 0; i < c.ticksToTheLimit && prompts().isEmpty(); ++i)
            c.timeOut.tick();
        pl::MessageBoxSeam::setOnShow({});
        EXPECT_EQ(statusAtBox, QString::fromLatin1(c.statusAtTheLimit));
        EXPECT_EQ(prompts(), QStringList{kTimedOut});
        EXPECT_EQ(status(), QString::fromLatin1(c.timeOut.timedOutStatus));
        EXPECT_FALSE(c.timeOut.timer()->isActive());
        EXPECT_TRUE(c.loaded());
    }
    EXPECT_EQ(server.requestLines().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(AccountAndPassword, NoAnswer, ::testing::ValuesIn(kNoAnswerCases),
                         [](const ::testing::TestParamInfo<NoAnswerCase>& info) {
                             return std::string(info.param.timeOut.name);
                         });
