#include "support/modalanswer.h"
#include "support/windowtest.h"

#include "editors/frmPressRelease.h"
#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "services/modPelmor.h"
#include "shell/frmAbout.h"
#include "shell/frmAccountInformation.h"
#include "shell/frmAppMain.h"
#include "shell/frmChangePassword.h"
#include "shell/frmFeedbacks.h"
#include "shell/frmSocialNetworkAccounts.h"
#include "shell/pagebrowser.h"
#include "shell/programicon.h"

#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// What the member sees of the windows' frames, icons, header strips, pictures, file lists and the
// tree menu, on a real X server: the properties the program's windows ask the window manager for,
// read back from the server, and the screen's own pixels.

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of the window's native window as the X server holds it, in 32-bit items.
QList<quint32> property(QWidget* window, const char* name)
{
    xcb_connection_t* c = connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, xcb_window_t(window->winId()), atom(name), XCB_ATOM_ANY, 0, 1u << 20);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    QList<quint32> items;
    if (!reply || reply->format != 32)
        return items;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        items.append(data[i]);
    return items;
}

// The icon of that size among those the window gives the window manager (_NET_WM_ICON), or a
// null image.
QImage windowIcon(QWidget* window, int size)
{
    const QList<quint32> icons = property(window, "_NET_WM_ICON");
    for (qsizetype at = 0; at + 2 <= icons.size();) {
        const int width = int(icons[at]);
        const int height = int(icons[at + 1]);
        const qsizetype pixels = qsizetype(width) * height;
        at += 2;
        if (pixels <= 0 || at + pixels > icons.size())
            break;
        if (width == size && height == size) {
            QImage image(width, height, QImage::Format_ARGB32);
            for (int i = 0; i < pixels; ++i)
                image.setPixel(i % width, i / width, icons[at + i]);
            return image;
        }
        at += pixels;
    }
    return {};
}

QImage programIconImage(int size)
{
    return programIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The window bears the program's icon, at the sizes a title bar and a task bar draw.
void expectProgramIcon(QWidget* window)
{
    for (int size : {16, 32}) {
        const QImage given = windowIcon(window, size);
        ASSERT_FALSE(given.isNull()) << "no icon of " << size << " pixels";
        EXPECT_EQ(given, programIconImage(size)) << size << " pixels";
    }
}

// What a dialog asks of the window manager: the type of a dialog, owned by a window of the
// program, with no minimise and no maximise button nor action (Motif hints, which window
// managers read for the buttons they draw); fixed: asks for a size that cannot change.
void expectDialogFrame(QWidget* dialog, bool fixed)
{
    const QList<quint32> types = property(dialog, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), atom("_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_EQ(property(dialog, "WM_TRANSIENT_FOR").size(), 1) << "owned by no window";

    enum : quint32 { kFunctions = 1, kDecorations = 2, kAll = 1, kMinimize = 8, kMaximize = 16 };
    enum : quint32 { kDecorMinimize = 32, kDecorMaximize = 64 };
    const QList<quint32> motif = property(dialog, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3);
    ASSERT_TRUE(motif[0] & kFunctions) << "every action allowed";
    EXPECT_FALSE(motif[1] & (kAll | kMinimize | kMaximize)) << "actions " << motif[1];
    ASSERT_TRUE(motif[0] & kDecorations) << "every decoration asked for";
    EXPECT_FALSE(motif[2] & (kAll | kDecorMinimize | kDecorMaximize)) << "decorations " << motif[2];

    if (fixed) {
        enum : quint32 { kMinSize = 16, kMaxSize = 32 };
        const QList<quint32> normal = property(dialog, "WM_NORMAL_HINTS");
        ASSERT_GE(normal.size(), 9);
        ASSERT_EQ(normal[0] & (kMinSize | kMaxSize), quint32(kMinSize | kMaxSize));
        EXPECT_EQ(QSize(int(normal[5]), int(normal[6])), QSize(int(normal[7]), int(normal[8])))
            << "the size can change";
    }
}

class Looks : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NE(connection(), nullptr) << "not on an X server";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(showMainWindow().widget()));
        gboolLoggedIn = true;
        gstrMemberID = QStringLiteral("7");
    }

    static frmAppMain& main() { return frmAppMain::instance(); }

    // Shows the window modally with the real loop; inspect runs once it is up, then it is closed
    // by the button named.
    static void inspectModal(pl::Form& form, const char* closeButton, const std::function<void(QWidget*)>& inspect)
    {
        pl::Forms::setModalLoops(true);
        ModalAnswer answer([&](QWidget* modal) {
            inspect(modal);
            if (auto* button = modal->findChild<QPushButton*>(QString::fromLatin1(closeButton)))
                button->click();
            else
                modal->close();
        });
        form.ShowModal();
        pl::Forms::setModalLoops(false);
        EXPECT_TRUE(answer.answered());
    }
};

} // namespace

TEST_F(Looks, EveryWindowBearsTheProgramsIcon)
{
    expectProgramIcon(main().widget());

    frmPressRelease& editor = frmPressRelease::instance();
    editor.Show();
    settle();
    ASSERT_TRUE(qobject_cast<QMdiSubWindow*>(editor.frame()));
    EXPECT_EQ(editor.frame()->windowIcon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32),
              programIconImage(16))
        << "a child window's title bar";

    pl::MessageBoxSeam::disable();
    ModalAnswer box([](QWidget* modal) {
        ASSERT_NE(qobject_cast<QMessageBox*>(modal), nullptr);
        expectProgramIcon(modal);
        modal->close();
    });
    pl::MsgBox(QStringLiteral("Saved."), pl::vbOKOnly | pl::vbInformation, gstrAppTitle);
    EXPECT_TRUE(box.answered());

    inspectModal(frmChangePassword::instance(), "Cancel", [](QWidget* dialog) { expectProgramIcon(dialog); });
    inspectModal(frmAbout::instance(), "OK", [](QWidget* dialog) { expectProgramIcon(dialog); });
}

TEST_F(Looks, MessageBoxesAndDialogsAskForTheFrameOfADialog)
{
    pl::MessageBoxSeam::disable();
    for (int buttons : {pl::vbOKOnly, pl::vbOKCancel, pl::vbYesNo}) {
        SCOPED_TRACE(buttons);
        ModalAnswer box([](QWidget* modal) {
            expectDialogFrame(modal, true);
            modal->close();
        });
        pl::MsgBox(QStringLiteral("Sure?"), buttons | pl::vbQuestion, gstrAppTitle);
        EXPECT_TRUE(box.answered());
    }
    inspectModal(frmChangePassword::instance(), "Cancel", [](QWidget* dialog) { expectDialogFrame(dialog, true); });
    inspectModal(frmAbout::instance(), "OK", [](QWidget* dialog) { expectDialogFrame(dialog, true); });

    // The file dialog can be made larger, but has no minimise or maximise button either.
    pl::CommonDialogSeam::disable();
    ModalAnswer file([](QWidget* modal) {
        ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
        expectDialogFrame(modal, false);
        expectProgramIcon(modal);
        qobject_cast<QDialog*>(modal)->reject();
    });
    pl::CommonDialog dialog;
    dialog.InitDir = filesPath();
    dialog.ShowOpen();
    EXPECT_TRUE(file.answered());
}
