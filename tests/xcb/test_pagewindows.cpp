#include "support/engineleaks.h"
#include "support/screencolour.h"
#include "support/windowtest.h"

#include "platform/form.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"
#include "shell/pagebrowser.h"
#include "shell/pagewindow.h"
#include "shell/serviceaddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTest>
#include <dlfcn.h>
#include <unistd.h>

namespace {

QString engineProcessPath()
{
    const QString overridden = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    return overridden.isEmpty()
        ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess")
        : overridden;
}

// The GL driver unloads itself when the display closes, before the leak check at exit, which then
// no longer sees what the driver's globals hold and reports it as lost: keep the driver mapped.
void keepTheGLDriverMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (line.contains('/') && path.endsWith("_dri.so"))
            dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// The engine's renderers: its zygote's children, which are the program's grandchildren (a
// finished one not yet reaped is not counted).
int engineRenderers()
{
    const auto stat = [](const QString& pid) {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // pid (name) state ppid ...: the name may hold spaces.
        return text.mid(text.lastIndexOf(')') + 2).split(' ');
    };
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    QStringList children;
    for (const QString& pid : pids)
        if (stat(pid).value(1).toInt() == ::getpid())
            children.append(pid);
    int renderers = 0;
    for (const QString& pid : pids) {
        const QList<QByteArray> fields = stat(pid);
        if (children.contains(QString::fromLatin1(fields.value(1))) && fields.value(0) != "Z")
            ++renderers;
    }
    return renderers;
}

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// A page filled with one colour, as the service's front end would send it.
QByteArray colouredPage(const QColor& colour)
{
    return "<html><head><title>page</title></head><body style=\"margin:0;background:" + colour.name().toLatin1()
        + "\"></body></html>";
}

} // namespace

// The real page module and engine on a real X server, against the loopback front end: what the
// member sees in the page windows.
class PageWindowsOnScreen : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        showMainWindow();
        gstrMemberID = QStringLiteral("7");
        gboolLoggedIn = true;
    }
    void TearDown() override
    {
        AppTest::TearDown();
        keepTheGLDriverMapped();
    }
};

TEST_F(PageWindowsOnScreen, EachWindowShowsItsPage)
{
    if (!QFileInfo(engineProcessPath()).isExecutable())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    struct Case {
        const char* name;
        void (frmAppMain::*open)();
        const char* target;
        QColor colour;
    };
    const Case cases[] = {
        {"frmFeedbacks", &frmAppMain::mnuFeedback_Click, "/feedback.php?memid=7", QColor(0x2a, 0x7a, 0xb0)},
        {"frmSocialNetworkAccounts", &frmAppMain::mnuSNA_Click, "/social-accounts.php?memid=7",
         QColor(0xc0, 0x50, 0x20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDefaultAnswer(TestHttpServer::reply(colouredPage(c.colour)));
        (frmAppMain::instance().*c.open)();
        auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QString::fromLatin1(c.name)));
        ASSERT_TRUE(window && window->Visible());
        PageBrowser* browser = window->wbSocialNetwork();
        ASSERT_TRUE(browser) << pageBrowserLoadError().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsColour(browser->widget(), c.colour); }, 60000))
            << "the page did not show on the screen";
        EXPECT_TRUE(server.targets().contains(QString::fromLatin1(c.target)))
            << server.targets().join(QLatin1Char(' ')).toStdString();
    }
}

// The engine draws in software: its first page brings no GL driver into the program, and Qt warns
// of nothing on the way (neither of the GL sharing it once wanted before the application, nor of a
// missing GL configuration).
TEST_F(PageWindowsOnScreen, TheFirstPageNeedsNoGLAndWarnsOfNothing)
{
    if (!QFileInfo(engineProcessPath()).isExecutable())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    warnings.clear();
    previousHandler = qInstallMessageHandler(recordWarnings);
    const QColor colour(0x2a, 0x7a, 0xb0);
    server.setDefaultAnswer(TestHttpServer::reply(colouredPage(colour)));
    frmAppMain::instance().mnuFeedback_Click();
    auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
    ASSERT_TRUE(window && window->wbSocialNetwork()) << pageBrowserLoadError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsColour(window->wbSocialNetwork()->widget(), colour); }, 60000))
        << "the page did not show on the screen";
    qInstallMessageHandler(previousHandler);

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6WebEngineCore")) << "the check would not see the engine";
    for (const char* driver : {"libGLX_mesa", "libEGL_mesa", "_dri.so", "libLLVM"})
        EXPECT_FALSE(mapped.contains(driver)) << driver << " is loaded for the page";
    for (const QString& warning : std::as_const(warnings))
        ADD_FAILURE() << "warned: " << warning.toStdString();
}

// Closing the last page window ends the engine's renderer process; the window opened again shows
// its page as the first time did.
TEST_F(PageWindowsOnScreen, TheLastPageClosedEndsTheRendererAndAReopenedWindowShowsItsPage)
{
    if (!QFileInfo(engineProcessPath()).isExecutable())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    const QColor colour(0x2a, 0x7a, 0xb0);
    server.setDefaultAnswer(TestHttpServer::reply(colouredPage(colour)));
    const auto pageShows = [&] {
        auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
        PageBrowser* browser = window ? window->wbSocialNetwork() : nullptr;
        return browser && screenShowsColour(browser->widget(), colour);
    };
    frmAppMain::instance().mnuFeedback_Click();
    ASSERT_TRUE(QTest::qWaitFor(pageShows, 60000)) << "the page did not show on the screen";
    EXPECT_GE(engineRenderers(), 1) << "the check would not see a renderer";

    dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")))->Close_Click();
    EXPECT_TRUE(QTest::qWaitFor([] { return engineRenderers() == 0; }, 30000)) << "the renderer goes on";

    frmAppMain::instance().mnuFeedback_Click();
    EXPECT_TRUE(QTest::qWaitFor(pageShows, 60000)) << "the window opened again shows no page";
}
