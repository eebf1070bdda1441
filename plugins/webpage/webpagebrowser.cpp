#include "webpagebrowser.h"

#include "servicepage.h"

#include <QPointer>
#include <QWebEngineView>
#include <unistd.h>

namespace {

class WebPageBrowser : public QWebEngineView, public PageBrowser {
public:
    explicit WebPageBrowser(QWidget* parent)
        : QWebEngineView(parent)
        , m_page(new ServicePage(this))
    {
        setPage(m_page);
    }
    ~WebPageBrowser() override
    {
        if (m_page)
            m_page->viewGoing();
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

} // namespace

WebPageBrowserFactory::WebPageBrowserFactory()
{
    // Read by the engine when it starts, that is when the first page is made: set them now.
    // The engine refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Only the pages the member opens go out: no updates, no background requests.
    appendChromiumFlags("--disable-background-networking --disable-component-update --no-first-run --disable-gpu");
}

PageBrowser* WebPageBrowserFactory::createBrowser(QWidget* parent)
{
    return new WebPageBrowser(parent);
}
