#include "services/serviceaddress.h"
#include "shell/frmAppMain.h"
#include "shell/frmChangePassword.h"
#include "shell/frmStartup.h"
#include "shell/wsexchange.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "support/mainwindow.h"
#include "support/probeform.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

frmChangePassword* dialog()
{
    return static_cast<frmChangePassword*>(pl::Forms::find(QStringLiteral("frmChangePassword")));
}

class ChangePassword : public ServiceTest, protected WindowControls<dialog> {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        registerProbe(QStringLiteral("frmChildStub"));
        showMainWindow();
        appMain::setPicMenuWidth(3000);
        signInState().gboolLoggedIn = true;
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrUserName = QStringLiteral("ann@x.org");
        appMain::lblLoginStatus()->setText(QStringLiteral("LOGGED IN"));
        appMain::mnuChangePassword()->setEnabled(true);
        appMain::mnuChangePassword()->trigger();
        settle();
        ASSERT_TRUE(dialog() && dialog()->IsLoaded());
    }

    static bool dialogLoaded() { return dialog() && dialog()->IsLoaded(); }
    static QTimer* timer() { return ctl<QTimer>("ChangePasswordTimeout"); }
    static WSExchange* exchange() { return ctl<WSExchange>("wbWSChangePassword"); }
    static void fill(const QString& current, const QString& newPassword, const QString& confirm)
    {
        edit("Current")->setText(current);
        edit("New")->setText(newPassword);
        edit("Confirm")->setText(confirm);
    }
    // Clicks Change as the member does, so that the focus leaves the boxes.
    static void clickChange() { QTest::mouseClick(ctl<QPushButton>("Change"), Qt::LeftButton); }
};

} // namespace

TEST_F(ChangePassword, OpensModallyWithEmptyBoxesAndTheFocusInCurrent)
{
    EXPECT_EQ(dialog()->Caption(), QStringLiteral("Change Password"));
    EXPECT_EQ(ctl<QLabel>("Heading")->text(), QStringLiteral("Change Password"));
    EXPECT_TRUE(dialog()->widget()->isModal());
    EXPECT_EQ(dialog()->widget()->parentWidget(), frmAppMain::instance().widget());
    for (const char* name : {"Current", "New", "Confirm"}) {
        EXPECT_EQ(edit(name)->echoMode(), QLineEdit::Password) << name;
        edit(name)->setText(QStringLiteral("pw"));
        EXPECT_EQ(edit(name)->displayText(), QStringLiteral("**")) << name;
        edit(name)->clear();
        EXPECT_TRUE(edit(name)->text().isEmpty()) << name;
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == edit("Current"); }, 2000));
    EXPECT_FALSE(ctl<QWidget>("frmUpload")->isVisible());
    EXPECT_FALSE(timer()->isActive());

    // Entering a box selects its first 100 characters.
    edit("New")->setText(QString(130, QLatin1Char('n')));
    edit("New")->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(edit("New")->selectionStart(), 0);
    EXPECT_EQ(edit("New")->selectionLength(), 100);
    edit("Confirm")->setText(QStringLiteral("abc"));
    edit("Confirm")->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(edit("Confirm")->selectedText(), QStringLiteral("abc"));

    // Cancel unloads the dialog; the next showing starts with empty boxes.
    edit("Current")->setText(QStringLiteral("old"));
    QTest::mouseClick(ctl<QPushButton>("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialogLoaded());
    appMain::mnuChangePassword()->trigger();
    ASSERT_TRUE(dialogLoaded());
    EXPECT_TRUE(edit("Current")->text().isEmpty());
    EXPECT_TRUE(edit("New")->text().isEmpty());
    EXPECT_TRUE(edit("Confirm")->text().isEmpty());
}

TEST_F(ChangePassword, ChecksRefuseWithTheirMessageAndFocusAndSendNothing)
{
    struct Case {
        const char* current;
        const char* newPassword;
        const char* confirm;
        const char* message;
        const char* focus;
        const char* confirmAfter;
    };
    const char* unconfirmed = "The password was not correctly confirmed. Please ensure that the new password and "
                              "confirmation match exactly.";
    const Case cases[] = {
        // Blanks only; the new password is not examined then.
        {"   ", "a", "b", "Please enter your current password.", "Current", "b"},
        {"", "", "", "Please enter your current password.", "Current", ""},
        // Letter case counts.
        {"old", "Secret", "secret", unconfirmed, "New", ""},
        {"old", "x", "", unconfirmed, "New", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        pl::MessageBoxSeam::clear();
        fill(QString::fromLatin1(c.current), QString::fromLatin1(c.newPassword), QString::fromLatin1(c.confirm));
        clickChange();
        settle();
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().title, gstrAppTitle);
        EXPECT_EQ(QApplication::focusWidget(), edit(c.focus));
        EXPECT_EQ(edit("Confirm")->text(), QString::fromLatin1(c.confirmAfter));
        EXPECT_EQ(edit("New")->text(), QString::fromLatin1(c.newPassword));
        if (QString::fromLatin1(c.focus) == QLatin1String("New")) {
            EXPECT_EQ(edit("New")->selectedText(), QString::fromLatin1(c.newPassword)) << "its text is selected";
        }
        EXPECT_FALSE(timer()->isActive());
    }
    QTest::qWait(50);
    EXPECT_TRUE(server.requestLines().isEmpty());
}

TEST_F(ChangePassword, TheFocusSetAfterAMessageBoxStaysWhenTheDialogIsActiveAgain)
{
    // As the window system does: the box takes the activation while it is open and gives it
    // back to the dialog once it is closed.
    QWidget box;
    pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) {
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.hide();
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == edit("Current"); }, 2000));

    fill(QStringLiteral("old"), QStringLiteral("Secret"), QStringLiteral("secret"));
    clickChange();
    dialog()->widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog()->widget()));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), edit("New"));
    EXPECT_EQ(edit("New")->selectedText(), QStringLiteral("Secret"));
    pl::MessageBoxSeam::setOnShow({});
}

TEST_F(ChangePassword, SendsTheValuesUntrimmedAndWhole)
{
    struct Case {
        const char* current;
        const char* newPassword;
        const char* confirm;
        const char* requestLine;
    };
    const Case cases[] = {
        // A trailing blank passes the check and is sent.
        {"old", "new ", "new", "GET /ws-changepassword.php?memid=M42&current=old&new_password=new%20 HTTP/1.1"},
        // Both empty: sent empty.
        {"old", "", "", "GET /ws-changepassword.php?memid=M42&current=old&new_password= HTTP/1.1"},
        // "&", "#" and non-ASCII arrive whole.
        {" p&q=r#s ", "n\xc3\xa9w+", "n\xc3\xa9w+",
         "GET /ws-changepassword.php?memid=M42&current=%20p%26q%3Dr%23s%20&new_password=n%C3%A9w%2B HTTP/1.1"},
    };
    server.setDefaultAnswer(TestHttpServer::reply("<resultset>5</resultset>"));
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requestLine);
        fill(QString::fromUtf8(c.current), QString::fromUtf8(c.newPassword), QString::fromUtf8(c.confirm));
        setStatus(QString());
        clickChange();
        EXPECT_EQ(status(), QStringLiteral("Sending request for change password..."));
        EXPECT_TRUE(timer()->isActive());
        settleExchange("wbWSChangePassword");
        ASSERT_EQ(server.requestLines().size(), ++sent);
        EXPECT_EQ(server.requestLines().last(), QString::fromLatin1(c.requestLine));
        EXPECT_FALSE(server.requestLines().last().contains(QLatin1String("confirm")));
    }
    // "5" is no code of this dialog: nothing is shown, the status stays, the timer is off.
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Sending request for change password..."));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(exchange()->LocationURL().contains(QLatin1String("ws-changepassword.php"))) << "reset navigation";
    EXPECT_TRUE(dialogLoaded());
}

TEST_F(ChangePassword, RefusalsOfTheServiceKeepTheDialogOpen)
{
    struct Case {
        const char* code;
        const char* status;
        const char* message;
    };
    const Case cases[] = {
        {"2", "Member ID is invalid, please register first.", "Member ID is invalid, please register first."},
        {"3", "Current password is incorrect.", "Current password is incorrect."},
        {"4", "An unknown error occured during update", "An unknown error occured during update."},
    };
    const QString longCurrent(120, QLatin1Char('c'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(QByteArray("<resultset>") + c.code + "</resultset>"));
        fill(longCurrent, QStringLiteral("n"), QStringLiteral("n"));
        clickChange();
        settleExchange("wbWSChangePassword");
        EXPECT_EQ(status(), QString::fromLatin1(c.status));
        EXPECT_EQ(prompts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
        EXPECT_TRUE(dialogLoaded());
        EXPECT_EQ(edit("Current")->text(), longCurrent);
        EXPECT_EQ(edit("New")->text(), QStringLiteral("n"));
        EXPECT_FALSE(timer()->isActive());
        EXPECT_FALSE(exchange()->LocationURL().contains(QLatin1String("ws-changepassword.php")));
        if (QString::fromLatin1(c.code) == QLatin1String("3")) {
            EXPECT_EQ(QApplication::focusWidget(), edit("Current"));
            EXPECT_EQ(edit("Current")->selectionStart(), 0);
            EXPECT_EQ(edit("Current")->selectionLength(), 100);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("Change"));
        }
    }
    EXPECT_TRUE(signInState().gboolLoggedIn);
}

TEST_F(ChangePassword, SuccessReturnsToTheStartWindowWithTheMemberStillSignedIn)
{
    pl::Form* child = pl::Forms::instance(QStringLiteral("frmChildStub"));
    child->Show();
    child->widget()->findChild<QLineEdit*>(QStringLiteral("Text"))->setText(QStringLiteral("kept"));
    appMain::mnuChangePassword()->trigger();
    ASSERT_TRUE(dialogLoaded());

    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    fill(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"));
    clickChange();
    settleExchange("wbWSChangePassword");

    EXPECT_EQ(status(), QStringLiteral("Password has been changed successfully"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Password has been changed successfully.")});
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Information);
    EXPECT_FALSE(dialogLoaded());
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    EXPECT_TRUE(IsFormLoaded(*child));
    EXPECT_FALSE(child->Visible());
    EXPECT_EQ(child->widget()->findChild<QLineEdit*>(QStringLiteral("Text"))->text(), QStringLiteral("kept"));
    pl::Form* startup = pl::Forms::find(QStringLiteral("frmStartup"));
    ASSERT_NE(startup, nullptr);
    EXPECT_TRUE(startup->Visible());
    EXPECT_TRUE(signInState().gboolLoggedIn);
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("M42"));
    EXPECT_EQ(appMain::lblLoginStatus()->text(), QStringLiteral("LOGGED IN"));
    EXPECT_EQ(startup->widget()->findChild<QLineEdit*>(QStringLiteral("txtEmail"))->text(),
              QStringLiteral("ann@x.org"));
}

TEST_F(ChangePassword, AReplyWithoutResultsetIsReportedWithoutReset)
{
    for (const QByteArray& body : {QByteArray("<result>1</result>"), QByteArray("<resultset>1")}) {
        SCOPED_TRACE(body.toStdString());
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(body));
        fill(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"));
        QString statusAtReport;
        pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) { statusAtReport = status(); });
        clickChange();
        settleExchange("wbWSChangePassword");
        pl::MessageBoxSeam::setOnShow({});
        EXPECT_EQ(statusAtReport, QStringLiteral("An error occured during update."));
        EXPECT_EQ(prompts(),
                  QStringList{QStringLiteral("91\r\n\r\nObject variable or With block variable not set"
                                             "\r\n\r\nmGetResponseData")});
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(pl::MessageBoxSeam::shown().first().icon, pl::MsgBoxIcon::Critical);
        EXPECT_TRUE(exchange()->LocationURL().contains(QLatin1String("ws-changepassword.php")))
            << "no reset navigation";
        EXPECT_FALSE(timer()->isActive()) << "turned off when the navigation completed";
        EXPECT_TRUE(dialogLoaded());
    }
}

TEST_F(ChangePassword, CancelWhileWaitingDropsTheReply)
{
    server.setDefaultAnswer(TestHttpServer::held());
    fill(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"));
    clickChange();
    ASSERT_TRUE(server.waitForRequests(1));
    QTest::mouseClick(ctl<QPushButton>("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialogLoaded());
    server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>"));
    QTest::qWait(100);
    settle();
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Sending request for change password..."));
    EXPECT_EQ(pl::Forms::find(QStringLiteral("frmStartup")), nullptr);
}
