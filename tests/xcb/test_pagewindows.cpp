#include "support/engineleaks.h"
#include "support/screencolour.h"
#include "support/windowtest.h"

#include "platform/form.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"
#include "shell/pagebrowser.h"
#include "shell/pagewindow.h"
#include "shell/serviceaddress.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTest>
#include <dlfcn.h>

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
