#include "support/mainwindow.h"
#include "support/modalanswer.h"
#include "support/signin.h"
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

// The window bears the program's icon, at the sizes a title bar, a task bar and a window switcher
// draw.
void expectProgramIcon(QWidget* window)
{
    for (int size : {16, 32, 48}) {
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

// The screen's pixels under the widget.
QImage onScreen(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0)) - widget->screen()->geometry().topLeft();
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class Looks : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NE(connection(), nullptr) << "not on an X server";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(showMainWindow().widget()));
        signInState().gboolLoggedIn = true;
        signInState().gstrMemberID = QStringLiteral("7");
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
    pl::MsgBox(QStringLiteral("Saved."), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information, gstrAppTitle);
    EXPECT_TRUE(box.answered());

    inspectModal(frmChangePassword::instance(), "Cancel", [](QWidget* dialog) { expectProgramIcon(dialog); });
    inspectModal(frmAbout::instance(), "OK", [](QWidget* dialog) { expectProgramIcon(dialog); });
}

TEST_F(Looks, MessageBoxesAndDialogsAskForTheFrameOfADialog)
{
    pl::MessageBoxSeam::disable();
    for (pl::MsgBoxButtons buttons :
         {pl::MsgBoxButtons::OkOnly, pl::MsgBoxButtons::OkCancel, pl::MsgBoxButtons::YesNo}) {
        SCOPED_TRACE(testing::PrintToString(buttons));
        ModalAnswer box([](QWidget* modal) {
            expectDialogFrame(modal, true);
            modal->close();
        });
        pl::MsgBox(QStringLiteral("Sure?"), buttons, pl::MsgBoxIcon::Question, gstrAppTitle);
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
    pl::FileDialogOptions options;
    options.folder = filesPath();
    EXPECT_EQ(pl::ShowOpen(options), std::nullopt) << "the dialog rejected is a Cancel";
    EXPECT_TRUE(file.answered());
}

TEST_F(Looks, TheFileDialogShowsEveryColumnWhole)
{
    // As the member first sees it: Qt's dialog keeps the widths of the columns from one showing
    // to the next, also across runs.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog/treeViewHeader"));
    writeFile(QStringLiteral("Files/a photograph of the new shop front.jpg"), QByteArray(41000, 'x'));
    writeFile(QStringLiteral("Files/logo.png"), QByteArray(1200, 'x'));
    writeFile(QStringLiteral("Files/Spring launch.prd"), QByteArray(2400, 'x'));
    pl::CommonDialogSeam::disable();
    ModalAnswer answer([](QWidget* modal) {
        auto* list = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // The list is filled from a thread of its own: wait until each cell has its text.
        auto filled = [&] {
            const QAbstractItemModel* model = list->model();
            if (model->rowCount(list->rootIndex()) != 3)
                return false;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < model->columnCount(list->rootIndex()); ++column)
                    if (model->index(row, column, list->rootIndex()).data().toString().isEmpty())
                        return false;
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(filled, 5000));
        QTest::qWait(50);
        settle();
        QHeaderView* header = list->header();
        ASSERT_EQ(header->count(), 4);
        // The text of a cell and the margins the style draws beside it.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int column = 0; column < header->count(); ++column) {
            SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "the heading is cut";
            for (int row = 0; column > 0 && row < 3; ++row) {
                const QModelIndex cell = list->model()->index(row, column, list->rootIndex());
                const QString text = cell.data().toString();
                EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + margins, list->visualRect(cell).width())
                    << "\"" << text.toStdString() << "\" is cut";
            }
        }
        EXPECT_LE(header->length(), list->viewport()->width()) << "the list scrolls sideways";
        EXPECT_TRUE(modal->screen()->availableGeometry().contains(modal->frameGeometry()));
        qobject_cast<QDialog*>(modal)->reject();
    });
    pl::FileDialogOptions options;
    options.folder = filesPath();
    options.filter = QStringLiteral("All Files (*.*)|*.*");
    pl::ShowOpen(options);
    EXPECT_TRUE(answer.answered());
}

TEST_F(Looks, EveryHeaderStripIsTheSameBanner)
{
    // The page windows without their engine: the strip is the same either way.
    setPageBrowserModulePathForTesting(QStringLiteral("/nonexistent"));
    struct Strip {
        pl::Form* form;
        const char* heading;
    };
    const Strip strips[] = {
        {&frmAccountInformation::instance(), "Heading"},
        {&frmFeedbacks::instance(), "Heading"},
        {&frmSocialNetworkAccounts::instance(), "Heading"},
        {&frmPressRelease::instance(), "Label8"},
        {pl::Forms::instance(QStringLiteral("frmArticle")), "Label8"},
        {pl::Forms::instance(QStringLiteral("frmClassifiedAds")), "Label8"},
    };
    const QColor banner(0x1d, 0x3f, 0x72);
    auto expectBanner = [&](QWidget* window, const char* heading) {
        auto* strip = window->findChild<QFrame*>(QStringLiteral("picHeader"));
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(heading));
        ASSERT_TRUE(strip && label);
        ASSERT_TRUE(QTest::qWaitFor([&] { return near(onScreen(strip).pixelColor(2, strip->height() - 3), banner); }))
            << "the strip shows " << onScreen(strip).pixelColor(2, strip->height() - 3).name().toStdString();
        EXPECT_GE(strip->height(), 40);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_TRUE(label->font().bold());
        // The heading's letters are white on the banner.
        const QImage text = onScreen(label);
        bool white = false;
        for (int y = 0; y < text.height() && !white; ++y)
            for (int x = 0; x < text.width() && !white; ++x)
                white = near(text.pixelColor(x, y), Qt::white);
        EXPECT_TRUE(white);
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.form->Name().toStdString());
        s.form->Show();
        settle();
        expectBanner(s.form->widget(), s.heading);
        s.form->Unload();
        settle();
    }
    inspectModal(frmChangePassword::instance(), "Cancel", [&](QWidget* dialog) { expectBanner(dialog, "Heading"); });
}

TEST_F(Looks, ChangePasswordHasNoEmptyBandAboveItsButtons)
{
    inspectModal(frmChangePassword::instance(), "Cancel", [](QWidget* dialog) {
        auto* confirm = dialog->findChild<QLineEdit*>(QStringLiteral("Confirm"));
        auto* change = dialog->findChild<QPushButton*>(QStringLiteral("Change"));
        ASSERT_TRUE(confirm && change);
        const int fieldsEnd = confirm->mapTo(dialog, QPoint(0, confirm->height())).y();
        const int buttonsStart = change->mapTo(dialog, QPoint(0, 0)).y();
        EXPECT_GE(buttonsStart, fieldsEnd);
        EXPECT_LE(buttonsStart - fieldsEnd, 2 * dialog->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
        const int below = dialog->height() - change->mapTo(dialog, QPoint(0, change->height())).y();
        EXPECT_LE(below, 2 * dialog->style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    });
}

TEST_F(Looks, PictureBoxesKeepThePicturesProportions)
{
    frmPressRelease& editor = frmPressRelease::instance();
    editor.Show();
    settle();
    QLabel* box = ctl<QLabel>(editor, "Logo");
    ASSERT_TRUE(box && box->isVisible());
    const QSize room = box->contentsRect().size();
    const QColor ink(0x20, 0x60, 0xc0);
    struct Case {
        QSize picture;
        bool wide;
    };
    for (const Case& c : {Case{{400, 100}, true}, Case{{60, 240}, false}, Case{{10, 10}, false}}) {
        SCOPED_TRACE(testing::PrintToString(c.picture));
        const QPixmap picture = QPixmap::fromImage(filled(c.picture, ink));
        pl::setPicture(box, picture);
        settle();
        EXPECT_EQ(pl::pictureOf(box).size(), c.picture) << "the picture as loaded is kept";
        const QSize shown = box->pixmap().deviceIndependentSize().toSize();
        EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height()) << "fills the box one way";
        EXPECT_LE(qAbs(shown.width() * c.picture.height() - shown.height() * c.picture.width()),
                  qMax(c.picture.width(), c.picture.height()))
            << "shown at " << testing::PrintToString(shown);
        // On the screen: the picture in the middle, the box's own ground beside it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return near(onScreen(box).pixelColor(box->rect().center()), ink); }));
        const QImage seen = onScreen(box);
        const QPoint side = c.wide ? QPoint(box->width() / 2, box->contentsRect().top() + 2)
                                   : QPoint(box->contentsRect().left() + 2, box->height() / 2);
        if (shown != room) {
            EXPECT_FALSE(near(seen.pixelColor(side), ink)) << "stretched over the whole box";
        }
    }
    // A picture far longer than wide still shows.
    pl::setPicture(box, QPixmap::fromImage(filled({1, 5000}, ink)));
    EXPECT_FALSE(box->pixmap().isNull());
    pl::clearPicture(box);
    EXPECT_FALSE(pl::hasPicture(box));
    EXPECT_TRUE(box->pixmap().isNull());
}

TEST_F(Looks, TreeSpacerLinesShowNothingWhenClicked)
{
    appMain::setPicMenuWidth(3000);
    settle();
    QTreeWidget* tree = appMain::tvMenu();
    ASSERT_TRUE(tree->isVisible());
    QTreeWidgetItem* categories = appMain::node(QStringLiteral("PR"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(categories).center());
    settle();
    ASSERT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{categories});
    const QColor ground = tree->viewport()->palette().color(QPalette::Base);
    for (const char* key : {"SEP1", "SEP2", "SEP4", "SEP5", "SEP6"}) {
        SCOPED_TRACE(key);
        QTreeWidgetItem* spacer = appMain::node(QString::fromLatin1(key));
        const QRect row = tree->visualItemRect(spacer);
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        settle();
        EXPECT_FALSE(spacer->isSelected());
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{categories}) << "the selection moved";
        // The whole line on the screen is the tree's ground: no bar.
        QImage seen;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            seen = onScreen(tree->viewport()).copy(row.adjusted(0, 1, 0, -1));
            return !seen.isNull();
        }));
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                ASSERT_TRUE(near(seen.pixelColor(x, y), ground))
                    << "at " << x << "," << y << ": " << seen.pixelColor(x, y).name().toStdString();
    }
    // The keys pass over the spacers too.
    ASSERT_TRUE(categories->isExpanded());
    tree->setFocus();
    tree->setCurrentItem(appMain::node(QStringLiteral("PRC")));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->currentItem(), appMain::node(QStringLiteral("AB")));
    tree->setCurrentItem(appMain::node(QStringLiteral("Main")));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->currentItem(), categories);
}
