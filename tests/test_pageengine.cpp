#include "support/apptest.h"
#include "support/engineleaks.h"
#include "support/signin.h"

#include "services/modPelmor.h"
#include "services/serviceaddress.h"
#include "shell/frmAppMain.h"
#include "shell/frmFeedbacks.h"
#include "shell/pagebrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QString kMemberId = QStringLiteral("M 7&x=é");
const QString kEncodedId = QStringLiteral("M%207%26x%3D%C3%A9");

// The service's web front end on loopback: answers every GET with a small page and records the
// request targets.
class LoopbackPages : public QObject {
public:
    LoopbackPages()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    int count(const QString& target) const { return int(requests.count(target)); }
    QStringList requests;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        if (requestLine.size() >= 2)
            requests.append(QString::fromLatin1(requestLine[1]));
        const QByteArray body = "<html><body><p>page</p></body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// True when a library whose path holds name is mapped into this process.
bool libraryMapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QString engineProcessPath()
{
    const QString overridden = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    return overridden.isEmpty()
        ? QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess")
        : overridden;
}

bool engineInstalled()
{
    return QFileInfo(engineProcessPath()).isExecutable();
}

} // namespace

// The real page module and engine against the loopback front end.
class PageEngine : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setServiceBaseForTesting(pages.base());
        showMainWindow();
        signInState().gstrMemberID = kMemberId;
        signInState().gboolLoggedIn = true;
    }

    LoopbackPages pages;
};

TEST_F(PageEngine, LoadedOnFirstShowingAndRequestedOnEveryActivation)
{
    // Nothing of the engine is in the program until a page window is shown.
    ASSERT_FALSE(libraryMapped("libQt6WebEngine"));
    if (!engineInstalled())
        GTEST_SKIP() << "the page engine's helper process is not installed: " << engineProcessPath().toStdString();
    frmAppMain& main = frmAppMain::instance();
    const QString feedback = QStringLiteral("/feedback.php?memid=") + kEncodedId;
    const QString social = QStringLiteral("/social-accounts.php?memid=") + kEncodedId;

    main.mnuFeedback_Click();
    PageBrowser* browser = frmFeedbacks::instance().wbSocialNetwork();
    ASSERT_TRUE(browser) << pageBrowserLoadError().toStdString();
    EXPECT_TRUE(libraryMapped("libQt6WebEngineCore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.count(feedback) >= 1; }, 30000)) << "no request reached the server";
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->currentUrl() == QUrl(pages.base() + feedback.mid(1)); }, 10000))
        << browser->currentUrl().toString().toStdString();

    main.mnuSNA_Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.count(social) >= 1; }, 30000))
        << pages.requests.join(QLatin1Char(' ')).toStdString();

    const int before = pages.count(feedback);
    main.mnuFeedback_Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.count(feedback) > before; }, 30000))
        << pages.requests.join(QLatin1Char(' ')).toStdString();
    for (const QString& target : pages.requests) {
        if (target != QLatin1String("/favicon.ico")) {
            EXPECT_TRUE(target == feedback || target == social) << target.toStdString();
        }
    }
}
