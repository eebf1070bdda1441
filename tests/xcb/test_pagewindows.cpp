#include "support/engineleaks.h"
#include "support/screencolour.h"
#include "support/signin.h"
#include "support/windowtest.h"

#include "platform/form.h"
#include "services/modPelmor.h"
#include "services/serviceaddress.h"
#include "shell/frmAppMain.h"
#include "shell/pagebrowser.h"
#include "shell/pagewindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>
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

// The box a page's JavaScript dialog is shown in, while one is open.
QWidget* pageDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1String("pageDialog"))
            return widget;
    }
    return nullptr;
}

// Any window shown now that blocks every other window of the program.
bool applicationModalShown()
{
    if (QApplication::activeModalWidget())
        return true;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowModality() == Qt::ApplicationModal)
            return true;
    }
    return false;
}

bool engineInstalled()
{
    return QFileInfo(engineProcessPath()).isExecutable();
}

} // namespace

// The real page module and engine on a real X server, against the loopback front end: what the
// member sees in the page windows.
class PageWindowsOnScreen : public ServiceTest {
protected:
    void SetUp() override
    {
        // A camera and a microphone for a page to ask for, read when the engine starts.
        if (!qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--use-fake-device-for-media-stream"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
        ServiceTest::SetUp();
        showMainWindow();
        signInState().gstrMemberID = QStringLiteral("7");
        signInState().gboolLoggedIn = true;
    }
    void TearDown() override
    {
        AppTest::TearDown();
        keepTheGLDriverMapped();
    }
};

TEST_F(PageWindowsOnScreen, EachWindowShowsItsPage)
{
    if (!engineInstalled())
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

// A page's dialog waits for its answer in an event loop of its own, inside whatever the test was
// waiting in: the test answers it from a timer, which runs in any loop. Each box shown is handed
// to answer once.
class PageDialogWatcher {
public:
    explicit PageDialogWatcher(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* box = pageDialog();
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            ++m_shown;
            m_answer(box);
        });
        m_timer.start(20);
    }
    int shown() const { return m_shown; }

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    int m_shown = 0;
};

// A page that shows JavaScript alerts one after another locks nothing: each comes in a box that
// blocks no window, and after the third in a row the page opens no more; the window goes on
// running and its Close works.
TEST_F(PageWindowsOnScreen, APageThatLoopsAlertsBlocksNoWindowAndIsStopped)
{
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    server.setDefaultAnswer(
        TestHttpServer::reply("<html><body><script>for (let i = 1;; ++i) alert('again ' + i);</script></body></html>"));
    QStringList titles;
    int modalShown = 0;
    PageDialogWatcher watcher([&](QWidget* box) {
        titles << box->windowTitle();
        modalShown += applicationModalShown() ? 1 : 0;
        if (auto* ok = box->findChild<QAbstractButton*>())
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    frmAppMain::instance().mnuFeedback_Click();
    auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
    ASSERT_TRUE(window && window->wbSocialNetwork()) << pageBrowserLoadError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.shown() >= 3; }, 60000)) << watcher.shown() << " boxes";
    QTest::qWait(2000);
    EXPECT_EQ(watcher.shown(), 3) << "the page was not stopped";
    EXPECT_EQ(modalShown, 0) << "a box blocked every window";
    for (const QString& title : titles)
        EXPECT_TRUE(title.startsWith(QLatin1String("Javascript Alert"))) << title.toStdString();

    // The page spins on without its dialogs: the window keeps running.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(5);
    QTest::qWait(1000);
    ticker.stop();
    EXPECT_LT(longestGap, 100) << "a bound for a hang, not a speed test";

    QTest::mouseClick(ctl<QPushButton>(window, "Close"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->IsLoaded(); }, 5000)) << "Close did not close the window";
}

// While a page's dialog is open, the page window's Close works and takes the box with it; the
// program goes on.
TEST_F(PageWindowsOnScreen, CloseWhileAPageDialogIsOpenClosesTheWindowAndTheBox)
{
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    const QColor colour(0xc0, 0x50, 0x20);
    server.enqueue(TestHttpServer::reply("<html><body><script>confirm('Leave?'); alert('still here');</script>"
                                         "</body></html>"));
    server.setDefaultAnswer(TestHttpServer::reply(colouredPage(colour)));
    frmAppMain& main = frmAppMain::instance();
    main.mnuFeedback_Click();
    auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
    ASSERT_TRUE(window && window->wbSocialNetwork()) << pageBrowserLoadError().toStdString();
    QString title;
    bool modal = false;
    bool closedWhileOpen = false;
    PageDialogWatcher watcher([&](QWidget* box) {
        title = box->windowTitle();
        modal = applicationModalShown();
        QTest::mouseClick(ctl<QPushButton>(window, "Close"), Qt::LeftButton);
        closedWhileOpen = QTest::qWaitFor([&] { return !window->IsLoaded() && !pageDialog(); }, 5000);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.shown() > 0; }, 60000)) << "no dialog was shown";
    EXPECT_TRUE(title.startsWith(QLatin1String("Javascript Confirm"))) << title.toStdString();
    EXPECT_FALSE(modal) << "the box blocked every window";
    EXPECT_TRUE(closedWhileOpen) << "Close did not close the window and its box";
    settle();
    QTest::qWait(500);
    EXPECT_EQ(watcher.shown(), 1) << "the page's second dialog came after its window closed";

    // The page window opens again, with the page as the service now sends it.
    main.mnuFeedback_Click();
    ASSERT_TRUE(window->IsLoaded() && window->wbSocialNetwork());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsColour(window->wbSocialNetwork()->widget(), colour); }, 60000))
        << "the page did not show on the screen";
}

// A page that asks for credentials is not asked for again, nor is the member asked: one refusal
// and the page shows what the server sent with it.
TEST_F(PageWindowsOnScreen, APageThatAsksForCredentialsIsRequestedOnceAndNoDialogShows)
{
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    const QColor colour(0x30, 0x90, 0x40);
    TestHttpServer::Answer refusal = TestHttpServer::reply(colouredPage(colour), 401);
    refusal.headers = "WWW-Authenticate: Basic realm=\"members\"\r\n";
    server.setDefaultAnswer(refusal);
    frmAppMain::instance().mnuFeedback_Click();
    auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
    ASSERT_TRUE(window && window->wbSocialNetwork()) << pageBrowserLoadError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenShowsColour(window->wbSocialNetwork()->widget(), colour); }, 60000))
        << "the refusal's page did not show";
    QTest::qWait(1000);
    EXPECT_EQ(server.targets().count(QStringLiteral("/feedback.php?memid=7")), 1)
        << server.targets().join(' ').toStdString();
    EXPECT_EQ(pageDialog(), nullptr);
    EXPECT_FALSE(applicationModalShown());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            EXPECT_EQ(widget, frmAppMain::instance().widget()->window())
                << "a window besides the main window: " << widget->windowTitle().toStdString();
        }
    }
}

// What a page asks to use of the machine is refused, and the page is told so.
TEST_F(PageWindowsOnScreen, APagesPermissionRequestsAreRefused)
{
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    server.enqueue(TestHttpServer::reply(
        "<html><body><script>"
        "function report(what, how) { fetch('/report?' + what + '=' + how); }"
        "Notification.requestPermission().then(p => report('notifications', p));"
        "navigator.geolocation.getCurrentPosition(() => report('location', 'granted'),"
        "                                         e => report('location', 'refused' + e.code));"
        "navigator.mediaDevices.getUserMedia({audio: true}).then(() => report('microphone', 'granted'),"
        "                                                       e => report('microphone', e.name));"
        "navigator.mediaDevices.getUserMedia({video: true}).then(() => report('camera', 'granted'),"
        "                                                       e => report('camera', e.name));"
        "</script></body></html>"));
    server.setDefaultAnswer(TestHttpServer::reply("", 200));
    frmAppMain::instance().mnuFeedback_Click();
    auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
    ASSERT_TRUE(window && window->wbSocialNetwork()) << pageBrowserLoadError().toStdString();
    auto reports = [&] {
        QStringList found;
        for (const QString& target : server.targets()) {
            if (target.startsWith(QLatin1String("/report?")))
                found << target.mid(8);
        }
        found.sort();
        return found;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports().size() == 4; }, 60000)) << reports().join(' ').toStdString();
    EXPECT_EQ(reports(),
              (QStringList{QStringLiteral("camera=NotAllowedError"), QStringLiteral("location=refused1"),
                           QStringLiteral("microphone=NotAllowedError"), QStringLiteral("notifications=denied")}));
    EXPECT_EQ(pageDialog(), nullptr);
    EXPECT_FALSE(applicationModalShown());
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

// Closing the last page window leaves the engine's network state alone: the window opened again
// once the program has given memory back shows its page with the page's files still in the cache.
TEST_F(PageWindowsOnScreen, ThePagesCacheOutlivesTheLastPageWindow)
{
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    const QColor colour(0x60, 0x30, 0x90);
    const TestHttpServer::Answer page = TestHttpServer::reply(
        "<html><head><link rel=\"stylesheet\" href=\"/page.css\"></head><body style=\"margin:0\"></body></html>");
    TestHttpServer::Answer style = TestHttpServer::reply("body { background: " + colour.name().toLatin1() + " }");
    style.contentType = "text/css";
    style.headers = "Cache-Control: max-age=3600\r\n";
    server.setDefaultAnswer(style);
    const auto pageShows = [&] {
        auto* window = dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")));
        PageBrowser* browser = window ? window->wbSocialNetwork() : nullptr;
        return browser && screenShowsColour(browser->widget(), colour);
    };
    server.enqueue(page);
    frmAppMain::instance().mnuFeedback_Click();
    ASSERT_TRUE(QTest::qWaitFor(pageShows, 60000)) << "the page did not show on the screen";

    dynamic_cast<PageWindow*>(pl::Forms::find(QStringLiteral("frmFeedbacks")))->Close_Click();
    settle();
    // Well past the moment the program gives memory back.
    QTest::qWait(2000);

    server.enqueue(page);
    frmAppMain::instance().mnuFeedback_Click();
    EXPECT_TRUE(QTest::qWaitFor(pageShows, 60000)) << "the window opened again shows no page";
    EXPECT_EQ(server.targets().count(QStringLiteral("/feedback.php?memid=7")), 2);
    EXPECT_EQ(server.targets().count(QStringLiteral("/page.css")), 1) << server.targets().join(' ').toStdString();
}
