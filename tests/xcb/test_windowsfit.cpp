#include "support/apptest.h"
#include "support/mainwindow.h"
#include "support/modalanswer.h"

#include "platform/form.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"
#include "shell/frmStartup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

namespace {

// What the member can click or type into.
QList<QWidget*> Controls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w);
        // A combo box's own line edit and a scroll area's bars go with their box.
        const bool part = qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QScrollBar*>(w);
        if (control && !part && w->isVisibleTo(window))
            controls.append(w);
    }
    return controls;
}

class WindowsFit : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        frmAppMain& main = showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.widget()));
        settle();
    }

    static frmAppMain& main() { return frmAppMain::instance(); }
    static QMdiArea* area() { return pl::Forms::mdiArea(); }

    // The start window as the main window's first activation shows it.
    static frmStartup& showStartWindow()
    {
        frmStartup& startup = frmStartup::instance();
        startup.Show();
        settleOnScreen();
        return startup;
    }

    // Work Offline: the start window goes and the tree panel opens.
    static void workOffline()
    {
        showStartWindow().cmdWorkOffline_Click();
        settleOnScreen();
        ASSERT_GT(appMain::picMenuWidth(), 0);
    }

    static void settleOnScreen()
    {
        settle();
        QTest::qWait(50);
        settle();
    }

    // Every control of the window lies inside the visible part of the work area, whole, and no
    // scrolling is needed to reach it; each button shows its whole caption.
    static void expectWhollyInView(pl::Form& form)
    {
        ASSERT_TRUE(form.Visible());
        QWidget* viewport = area()->viewport();
        EXPECT_FALSE(area()->horizontalScrollBar()->isVisible()) << "the work area scrolls sideways";
        EXPECT_FALSE(area()->verticalScrollBar()->isVisible()) << "the work area scrolls";
        const QRect frame(form.frame()->mapTo(viewport, QPoint(0, 0)), form.frame()->size());
        EXPECT_TRUE(viewport->rect().contains(frame))
            << form.Name().toStdString() << " at " << testing::PrintToString(frame) << " in a work area of "
            << testing::PrintToString(viewport->size());
        const QList<QWidget*> controls = Controls(form.widget());
        EXPECT_GT(controls.size(), 5);
        for (QWidget* control : controls) {
            const std::string name = control->objectName().toStdString();
            const QRect inArea(control->mapTo(viewport, QPoint(0, 0)), control->size());
            EXPECT_TRUE(viewport->rect().contains(inArea)) << name << " at " << testing::PrintToString(inArea);
            // Not cut off by the box or window around it.
            for (QWidget* outer = control->parentWidget(); outer && outer != form.frame();
                 outer = outer->parentWidget()) {
                const QRect inOuter(control->mapTo(outer, QPoint(0, 0)), control->size());
                EXPECT_TRUE(outer->rect().contains(inOuter))
                    << name << " cut off by " << outer->objectName().toStdString();
            }
            const int least =
                qMin(control->minimumHeight() > 0 ? control->minimumHeight() : control->minimumSizeHint().height(),
                     control->maximumHeight());
            EXPECT_GE(control->height(), least) << name << " squeezed";
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                const int caption = button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&')));
                EXPECT_GT(button->width(), caption) << name << " does not show its whole caption";
            }
        }
    }
};

} // namespace

TEST_F(WindowsFit, MainWindowCoversTheScreen)
{
    QWidget* window = main().widget();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->frameGeometry(), window->screen()->availableGeometry());
}

TEST_F(WindowsFit, StartWindowAtStart)
{
    expectWhollyInView(showStartWindow());
}

TEST_F(WindowsFit, StartWindowShownAgainWithTheTreePanelOpen)
{
    workOffline();
    QTest::mouseDClick(main().widget()->findChild<QWidget*>(QStringLiteral("picStatus")), Qt::LeftButton);
    settleOnScreen();
    frmStartup& startup = frmStartup::instance();
    expectWhollyInView(startup);
}

TEST_F(WindowsFit, EachEditorWithTheTreePanelOpen)
{
    workOffline();
    for (const char* leaf : {"PRC", "ABC", "CAC"}) {
        SCOPED_TRACE(leaf);
        main().tvMenu_NodeClick(appMain::node(QString::fromLatin1(leaf)));
        settleOnScreen();
        pl::Form* editor = pl::Forms::activeChild();
        ASSERT_NE(editor, nullptr);
        expectWhollyInView(*editor);
        editor->Unload();
        settle();
    }
}

TEST_F(WindowsFit, StartWindowReturnsToItsLayoutWhenItsHiddenFramesAreHiddenAgain)
{
    frmStartup& startup = showStartWindow();
    const QList<QWidget*> controls = Controls(startup.widget());
    auto layout = [&] {
        QList<QRect> rects{QRect(QPoint(), startup.frame()->size())};
        for (QWidget* control : controls)
            rects.append(QRect(control->mapTo(startup.frame(), QPoint(0, 0)), control->size()));
        return rects;
    };
    const QList<QRect> before = layout();
    for (const char* group : {"frmSignIn", "frmSignUp"}) {
        SCOPED_TRACE(group);
        QWidget* frame = startup.widget()->findChild<QGroupBox*>(QString::fromLatin1(group));
        ASSERT_NE(frame, nullptr);
        QTest::mouseDClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 4));
        settleOnScreen();
        EXPECT_NE(layout(), before) << "the hidden frame is shown";
        expectWhollyInView(startup);
        QTest::mouseDClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 4));
        settleOnScreen();
        EXPECT_EQ(layout(), before);
    }
}

TEST_F(WindowsFit, MessageBoxIsWideEnoughForItsTitle)
{
    pl::MessageBoxSeam::disable();
    QString title;
    int width = 0;
    int needed = 0;
    // The box is modal: it is measured and answered from the event loop it runs.
    ModalAnswer answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        width = box->width();
        // A window manager draws the title in a bold title bar font beside its icon and buttons.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        needed = QFontMetrics(font).horizontalAdvance(title)
            + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(
        pl::MsgBox(QStringLiteral("Saved."), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information, gstrAppTitle),
        pl::MsgBoxResult::Ok);
    EXPECT_EQ(title, QStringLiteral("PELMOR Version 1.0"));
    EXPECT_GE(width, needed);
}
