#include "shell/frmAppMain.h"

#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "support/mainwindow.h"
#include "support/modalanswer.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The real message box and the real modal loop, the seams off: each dialog is answered from a
// timer once it is the active modal window, as the member would answer it, while the program
// waits in the dialog's own event loop.

namespace {

// What a real message box showed.
struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the next message box by pressing its button, or with Escape for QMessageBox::NoButton.
std::unique_ptr<ModalAnswer> pressOnNextBox(QMessageBox::StandardButton button, SeenBox* seen,
                                            QWidget* beneath = nullptr)
{
    return std::make_unique<ModalAnswer>(
        [button, seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << "the modal window is no message box";
            *seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->button(button), Qt::LeftButton);
        },
        beneath);
}

class RealDialogs : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        pl::MessageBoxSeam::disable();
        pl::CommonDialogSeam::disable();
        pl::Forms::setModalLoops(true);
    }
    // AppTest's tear-down puts the seams back before any window goes.

    static void signIn()
    {
        signInState().gboolLoggedIn = true;
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrUserName = QStringLiteral("ann@x.org");
    }
};

} // namespace

TEST_F(RealDialogs, AMessageBoxReturnsTheButtonTheMemberPressed)
{
    struct Case {
        const char* name;
        pl::MsgBoxButtons askedButtons;
        pl::MsgBoxIcon askedIcon;
        QMessageBox::StandardButton press; // NoButton: Escape
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        pl::MsgBoxResult answer;
    };
    const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const Case cases[] = {
        {"OK", pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information, QMessageBox::Ok, QMessageBox::Information,
         QMessageBox::Ok, pl::MsgBoxResult::Ok},
        {"OK by Escape", pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Critical, QMessageBox::NoButton,
         QMessageBox::Critical, QMessageBox::Ok, pl::MsgBoxResult::Ok},
        {"OK of two", pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::Question, QMessageBox::Ok, QMessageBox::Question,
         okCancel, pl::MsgBoxResult::Ok},
        {"Cancel", pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::Question, QMessageBox::Cancel, QMessageBox::Question,
         okCancel, pl::MsgBoxResult::Cancel},
        {"Cancel by Escape", pl::MsgBoxButtons::OkCancel, pl::MsgBoxIcon::None, QMessageBox::NoButton,
         QMessageBox::NoIcon, okCancel, pl::MsgBoxResult::Cancel},
        {"Yes", pl::MsgBoxButtons::YesNo, pl::MsgBoxIcon::Exclamation, QMessageBox::Yes, QMessageBox::Warning, yesNo,
         pl::MsgBoxResult::Yes},
        {"No", pl::MsgBoxButtons::YesNo, pl::MsgBoxIcon::Question, QMessageBox::No, QMessageBox::Question, yesNo,
         pl::MsgBoxResult::No},
        {"No by Escape", pl::MsgBoxButtons::YesNo, pl::MsgBoxIcon::Question, QMessageBox::NoButton,
         QMessageBox::Question, yesNo, pl::MsgBoxResult::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        const auto answer = pressOnNextBox(c.press, &seen);
        const pl::MsgBoxResult result =
            pl::MsgBox(QStringLiteral("Go on?"), c.askedButtons, c.askedIcon, QStringLiteral("PELMOR Version 1.0"));
        ASSERT_TRUE(answer->answered());
        EXPECT_EQ(result, c.answer);
        EXPECT_EQ(seen.text, QStringLiteral("Go on?"));
        EXPECT_EQ(seen.title, QStringLiteral("PELMOR Version 1.0"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box is gone once it has answered";
    }
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty()) << "no box went through the seam";
}

TEST_F(RealDialogs, TheSignedOutPromptGoesBackToTheStartWindowOnlyOnOK)
{
    frmAppMain& main = showMainWindow();
    SeenBox seen;
    {
        const auto answer = pressOnNextBox(QMessageBox::Cancel, &seen);
        main.mnuAccountInfo_Click();
        ASSERT_TRUE(answer->answered());
    }
    EXPECT_EQ(seen.text, QStringLiteral("Process could not be continued, please logged in first."));
    EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(pl::Forms::find(QStringLiteral("frmStartup")), nullptr);

    {
        const auto answer = pressOnNextBox(QMessageBox::Ok, &seen);
        main.mnuAccountInfo_Click();
        ASSERT_TRUE(answer->answered());
    }
    pl::Form* startup = pl::Forms::find(QStringLiteral("frmStartup"));
    ASSERT_NE(startup, nullptr);
    EXPECT_TRUE(startup->Visible());
}

// The menu's call stays in the modal window's loop until the member closes the window.
TEST_F(RealDialogs, AModalWindowHoldsTheMenusCallUntilItIsClosed)
{
    struct Case {
        const char* window;
        QAction* (*item)();
        const char* closeButton;
    };
    const Case cases[] = {
        {"frmAbout", &appMain::mnuAbout, "OK"},
        {"frmChangePassword", &appMain::mnuChangePassword, "Cancel"},
    };
    showMainWindow();
    signIn();
    appMain::mnuChangePassword()->setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QStringList events;
        ModalAnswer answer([&](QWidget* modal) {
            pl::Form* window = pl::Forms::find(QString::fromLatin1(c.window));
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(modal, window->widget());
            events << QStringLiteral("shown");
            QTest::mouseClick(ctl<QPushButton>(window, c.closeButton), Qt::LeftButton);
            events << QStringLiteral("closed");
        });
        c.item()->trigger();
        events << QStringLiteral("returned");
        EXPECT_EQ(events, QStringList({QStringLiteral("shown"), QStringLiteral("closed"), QStringLiteral("returned")}));
        EXPECT_FALSE(IsFormLoaded(*pl::Forms::find(QString::fromLatin1(c.window))));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(RealDialogs, AMessageBoxOverTheModalPasswordWindowAnswersIntoIt)
{
    showMainWindow();
    signIn();
    appMain::mnuChangePassword()->setEnabled(true);
    SeenBox seen;
    QStringList events;
    ModalAnswer answer([&](QWidget* modal) {
        pl::Form* dialog = pl::Forms::find(QStringLiteral("frmChangePassword"));
        ASSERT_NE(dialog, nullptr);
        // Change with the boxes empty: the box comes up over the window and is answered there.
        const auto pressOK = pressOnNextBox(QMessageBox::Ok, &seen, modal);
        QTest::mouseClick(ctl<QPushButton>(dialog, "Change"), Qt::LeftButton);
        events << (pressOK->answered() ? QStringLiteral("box answered") : QStringLiteral("no box"));
        EXPECT_EQ(QApplication::activeModalWidget(), modal) << "the window is still up";
        EXPECT_EQ(modal->focusWidget(), ctl<QLineEdit>(dialog, "Current")) << "the focus goes back to Current";
        QTest::mouseClick(ctl<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
    });
    appMain::mnuChangePassword()->trigger();
    events << QStringLiteral("returned");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(events, QStringList({QStringLiteral("box answered"), QStringLiteral("returned")}));
    EXPECT_EQ(seen.text, QStringLiteral("Please enter your current password."));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_FALSE(IsFormLoaded(*pl::Forms::find(QStringLiteral("frmChangePassword"))));
}
