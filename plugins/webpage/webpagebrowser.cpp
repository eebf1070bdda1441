#include "webpagebrowser.h"

#include "servicepage.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <malloc.h>
#include <unistd.h>

namespace {

// Browsers alive; when the last one goes, what the engine freed is given back.
int liveBrowsers = 0;
QTimer* giveBack = nullptr;

// The most the pages' cache holds. The profile is off the record: the cache lives in the
// program's memory until the program ends, and the engine would let it grow to 50 MB.
constexpr int kMostCacheBytes = 8 * 1024 * 1024;

class WebPageBrowser : public QWebEngineView, public PageBrowser {
public:
    explicit WebPageBrowser(QWidget* parent)
        : QWebEngineView(parent)
        , m_page(new ServicePage(this))
    {
        setPage(m_page);
        ++liveBrowsers;
        if (giveBack)
            giveBack->stop();
    }
    ~WebPageBrowser() override
    {
        if (m_page)
            m_page->viewGoing();
        if (--liveBrowsers == 0 && giveBack)
            giveBack->start();
    }
    QWidget* widget() override { return this; }
    void navigate(const QUrl& url) override { load(url); }
    QUrl currentUrl() const override { return url(); }

private:
    QPointer<ServicePage> m_page;
};

void appendChromiumFlags(const QByteArray& flags)
{
    QByteArray current = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray& flag : flags.split(' ')) {
        if (!current.split(' ').contains(flag))
            current += (current.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", current);
}

QtMessageHandler previousHandler = nullptr;

// Drawing in software, the engine still looks for the GL configuration of the program's windows
// and says that it found none: expected here, and no fault.
void dropNoGLNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.trimmed() == QLatin1String("No suitable graphics backend found"))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

WebPageBrowserFactory::WebPageBrowserFactory()
{
    // Read by the engine when it starts, that is when the first page is made: set them now.
    // The engine refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Only the pages the member opens go out: no updates, no background requests.
    appendChromiumFlags("--disable-background-networking --disable-component-update --no-first-run --disable-gpu");
    // The engine composes its pages in software (no GPU above), and the view shows them through
    // Qt Quick's software renderer: no GL context, no GL driver and its compiler in the program.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Asked whether GL works from threads, Qt's X11 GL support would make a context only to look at
    // the driver: nothing here draws with GL.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    previousHandler = qInstallMessageHandler(dropNoGLNotice);

    // The cache is bounded before the first page makes it, and never cleared while the program
    // runs: a clear ends, whenever the engine gets to it, by rebuilding the profile's network
    // state, and a page loading at that moment never finishes (a page window opened again just
    // after the last one closed stayed blank).
    QWebEngineProfile::defaultProfile()->setHttpCacheMaximumSize(kMostCacheBytes);

    // Once the last page is closed: a moment later (the engine tears down in posted tasks), the
    // freed heap is handed back to the system. The engine itself stays: it cannot be started
    // again within one process.
    giveBack = new QTimer(this);
    giveBack->setSingleShot(true);
    giveBack->setInterval(500);
    connect(giveBack, &QTimer::timeout, this, [] { malloc_trim(0); });
}

WebPageBrowserFactory::~WebPageBrowserFactory()
{
    giveBack = nullptr;
}

PageBrowser* WebPageBrowserFactory::createBrowser(QWidget* parent)
{
    return new WebPageBrowser(parent);
}
