#include "support/apptest.h"
#include "support/ftpserver.h"

#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>

namespace {

const QString kNoConnection = QStringLiteral("Could not establish FTP connection.");
const QString kNotUploaded = QStringLiteral("Could not upload the file to the FTP server.");
const QString kTitle = QStringLiteral("PELMOR Version 1.0");

// Every byte value, CR LF pairs and lone LFs: a text-mode transfer or a lost byte shows.
QByteArray sampleBytes(int size, char seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xff);
    for (int i = 0; i + 3 < size; i += 997) {
        bytes[i] = '\r';
        bytes[i + 1] = '\n';
        bytes[i + 3] = '\n';
    }
    return bytes;
}

QString stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMddHHmm"));
}

} // namespace

class FtpUpload : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gstrAppTitle = kTitle;
    }

    void TearDown() override
    {
        server.stop();
        for (QString* text : {&gstrAppTitle, &gstrFTPHost, &gstrFTPUser, &gstrFTPPassword})
            text->clear();
        AppTest::TearDown();
    }

    void startServer(const FtpServer::Options& options = FtpServer::Options())
    {
        ASSERT_TRUE(server.start(options)) << server.errorString().toStdString();
        useAccount(server.port(), server.user(), server.password());
    }

    static void useAccount(int port, const QString& user, const QString& password)
    {
        gstrFTPHost = QStringLiteral("127.0.0.1");
        gstrFTPUser = user;
        gstrFTPPassword = password;
        setFtpPortForTesting(port);
    }

    QStringList uploaded() const
    {
        return QDir(server.uploadsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Every file and folder below the account's home, as paths relative to it.
    QStringList onServer() const
    {
        QStringList paths;
        QDirIterator it(server.homePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << QDir(server.homePath()).relativeFilePath(it.next());
        paths.sort();
        return paths;
    }

    static void expectOnlyMessage(const QString& text)
    {
        const auto& shown = pl::MessageBoxSeam::shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].prompt, text);
        EXPECT_EQ(shown[0].icon, pl::MsgBoxIcon::Information);
        EXPECT_EQ(shown[0].buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(shown[0].title, kTitle);
    }

    FtpServer server;
};

TEST_F(FtpUpload, DocumentArrivesUnderTheMemberIdAndTheMinuteWithItsBytes)
{
    startServer();
    const QByteArray bytes = sampleBytes(300000);
    writeFile(QStringLiteral("Files/letter.prd"), bytes);

    for (const QString& memberId : {QStringLiteral("1234"), QString()}) {
        SCOPED_TRACE(memberId.toStdString());
        QDir(server.uploadsPath()).removeRecursively();
        QDir().mkpath(server.uploadsPath());
        const QDateTime before = QDateTime::currentDateTime();
        EXPECT_TRUE(gboolFTPUpload(QStringLiteral("letter.prd"), memberId, true)) << server.log().toStdString();
        const QDateTime after = QDateTime::currentDateTime();

        EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
        const QStringList names = uploaded();
        ASSERT_EQ(names.size(), 1) << names.join(QLatin1Char('|')).toStdString();
        // An empty member id gives a name that starts with the hyphen.
        EXPECT_TRUE(names[0] == memberId + QLatin1Char('-') + stamp(before) + QStringLiteral(".xml")
                    || names[0] == memberId + QLatin1Char('-') + stamp(after) + QStringLiteral(".xml"))
            << names[0].toStdString();
        EXPECT_EQ(readFile(server.uploadsPath() + QLatin1Char('/') + names[0]), bytes);
    }
    EXPECT_EQ(readFile(filesPath(QStringLiteral("letter.prd"))), bytes) << "the local document stays as it was";
}

TEST_F(FtpUpload, PicturesKeepTheirOwnNamesWhateverTheyHold)
{
    startServer();
    const QStringList names{
        QStringLiteral("logo.jpg"),        QStringLiteral("my company logo.png"),
        QStringLiteral("a#b.gif"),         QStringLiteral("ñandú €.jpg"),
        QStringLiteral("100%.png"),        QStringLiteral("why?.jpg"),
        QStringLiteral("semi;colon.bmp"),  QStringLiteral("plus+and&.jpeg"),
        QStringLiteral("back\\slash.png"), QStringLiteral("noextension"),
        QStringLiteral("..hidden.gif"),
    };
    QMap<QString, QByteArray> sent;
    for (int i = 0; i < names.size(); ++i) {
        sent[names[i]] = sampleBytes(1000 + i * 5000, char(i));
        writeFile(QStringLiteral("Files/") + names[i], sent[names[i]]);
        EXPECT_TRUE(gboolFTPUpload(names[i], QStringLiteral("1234"), false)) << names[i].toStdString();
    }
    // An empty picture goes up as an empty file.
    writeFile(QStringLiteral("Files/empty.gif"), QByteArray());
    sent[QStringLiteral("empty.gif")] = QByteArray();
    EXPECT_TRUE(gboolFTPUpload(QStringLiteral("empty.gif"), QString(), false));

    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    QStringList expected = sent.keys();
    expected.sort();
    EXPECT_EQ(uploaded(), expected) << server.log().toStdString();
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        EXPECT_EQ(readFile(server.uploadsPath() + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();

    // The same name again replaces the file on the server.
    const QByteArray newer = sampleBytes(4321, 9);
    writeFile(QStringLiteral("Files/logo.jpg"), newer);
    EXPECT_TRUE(gboolFTPUpload(QStringLiteral("logo.jpg"), QStringLiteral("5678"), false));
    EXPECT_EQ(readFile(server.uploadsPath() + QStringLiteral("/logo.jpg")), newer);
    EXPECT_EQ(uploaded(), expected);
}

TEST_F(FtpUpload, NamesThatAreNotPlainFilesOfFilesAreNeverSent)
{
    startServer();
    // Each of these names leads to a real file, so that only the check stands between it and the server.
    writeFile(QStringLiteral("secret.txt"), "outside Files");
    writeFile(QStringLiteral("Files/a/b"), "in a subfolder");
    writeFile(QStringLiteral("Files/sub/inner.jpg"), "in a subfolder");
    writeFile(QStringLiteral("Files/letter.prd"), "<doc/>");

    struct Case {
        QString file;
        QString memberId;
        bool document;
    };
    const Case cases[] = {
        {QStringLiteral("missing.jpg"), {}, false},
        {QStringLiteral("sub"), {}, false}, // a folder
        {QStringLiteral("../secret.txt"), {}, false},
        {QStringLiteral("a/b"), {}, false},
        {QStringLiteral("sub/inner.jpg"), {}, false},
        {QStringLiteral("."), {}, false},
        {QStringLiteral(".."), {}, false},
        {QString(), {}, false},
        {QStringLiteral("missing.prd"), QStringLiteral("1234"), true},
        {QStringLiteral("../secret.txt"), QStringLiteral("1234"), true},
        // The member id goes into the remote name: it must not lead out of "/uploads".
        {QStringLiteral("letter.prd"), QStringLiteral("../1234"), true},
        {QStringLiteral("letter.prd"), QStringLiteral("a/b"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("file '" + c.file + "' member '" + c.memberId + "'").toStdString());
        pl::MessageBoxSeam::clear();
        EXPECT_FALSE(gboolFTPUpload(c.file, c.memberId, c.document));
        expectOnlyMessage(kNotUploaded);
    }
    EXPECT_EQ(onServer(), QStringList{QStringLiteral("uploads")});
    EXPECT_FALSE(server.log().contains(QStringLiteral("session opened"))) << "no connection was even made";
}

TEST_F(FtpUpload, ARefusedOrBrokenPutIsAFailure)
{
    const QByteArray bytes = sampleBytes(1 << 20);
    writeFile(QStringLiteral("Files/letter.prd"), bytes);
    writeFile(QStringLiteral("Files/logo.jpg"), bytes);

    FtpServer::Options noUploads;
    noUploads.uploadsFolder = false;
    FtpServer::Options readOnly;
    readOnly.readOnlyUploads = true;
    FtpServer::Options diskFull;
    diskFull.diskFullAfterBytes = 64 * 1024;
    const struct {
        const char* name;
        FtpServer::Options options;
        QStringList left;
    } cases[] = {
        {"no uploads folder", noUploads, {}},
        {"uploads not writable", readOnly, {QStringLiteral("uploads")}},
        {"server disk full", diskFull, {QStringLiteral("uploads")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.options);
        for (const bool document : {true, false}) {
            pl::MessageBoxSeam::clear();
            EXPECT_FALSE(gboolFTPUpload(document ? QStringLiteral("letter.prd") : QStringLiteral("logo.jpg"),
                                        QStringLiteral("1234"), document));
            expectOnlyMessage(kNotUploaded);
        }
        QStringList left;
        for (const QString& path : onServer()) {
            // A full disk may leave the part that fitted; never the whole file.
            if (path.startsWith(QStringLiteral("uploads/")))
                EXPECT_LT(QFileInfo(server.homePath() + QLatin1Char('/') + path).size(), bytes.size())
                    << path.toStdString();
            else
                left << path;
        }
        EXPECT_EQ(left, c.left) << "no folder is made, nothing lands elsewhere";
        server.stop();
    }
}

// A server that takes the first bytes of a file, answers at once that the transfer is complete
// and closes the data connection has not been given the file: it is not reported sent.
TEST_F(FtpUpload, AnAnswerBeforeTheWholeFileWentOutIsAFailure)
{
    FtpServer::Options early;
    early.answerAfterBytes = 1000;
    startServer(early);
    for (const int size : {300000, 20000, 20 << 20}) {
        SCOPED_TRACE(size);
        writeFile(QStringLiteral("Files/letter.prd"), sampleBytes(size));
        pl::MessageBoxSeam::clear();
        EXPECT_EQ(ftpTransfer(QStringLiteral("letter.prd"), QStringLiteral("1234"), true), FtpResult::NotUploaded)
            << server.log().toStdString();
        EXPECT_FALSE(gboolFTPUpload(QStringLiteral("letter.prd"), QStringLiteral("1234"), true));
        expectOnlyMessage(kNotUploaded);
    }
}

TEST_F(FtpUpload, NoConnectionIsReportedAsSuch)
{
    writeFile(QStringLiteral("Files/letter.prd"), "<doc/>");
    auto expectNoConnection = [] {
        pl::MessageBoxSeam::clear();
        EXPECT_FALSE(gboolFTPUpload(QStringLiteral("letter.prd"), QStringLiteral("1234"), true));
        expectOnlyMessage(kNoConnection);
    };

    {
        SCOPED_TRACE("wrong password");
        startServer();
        useAccount(server.port(), server.user(), QStringLiteral("not the password"));
        expectNoConnection();
        useAccount(server.port(), QStringLiteral("someone"), server.password());
        expectNoConnection();
        EXPECT_TRUE(uploaded().isEmpty());
        server.stop();
    }
    {
        SCOPED_TRACE("nobody listens");
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const int port = closed.serverPort();
        closed.close();
        useAccount(port, QStringLiteral("pelmor"), QStringLiteral("x"));
        expectNoConnection();
    }
    {
        SCOPED_TRACE("a server that never answers");
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        useAccount(silent.serverPort(), QStringLiteral("pelmor"), QStringLiteral("x"));
        setFtpTimeoutsForTesting(1, 1);
        QElapsedTimer clock;
        clock.start();
        expectNoConnection();
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST_F(FtpUpload, EventsRunWhileSendingAndASecondUploadIsRefused)
{
    FtpServer::Options slow;
    slow.linkBytesPerSecond = 1 << 20;
    startServer(slow);
    const QByteArray bytes = sampleBytes(3 << 20);
    writeFile(QStringLiteral("Files/big.prd"), bytes);
    writeFile(QStringLiteral("Files/logo.jpg"), "logo");

    // A timer of the window measures how long the event loop is kept waiting.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (ticks++ > 0)
            longestGap = qMax(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });

    // Meanwhile the member clicks Upload again, and keeps the refusal's message box open
    // (a modal loop) until the first file has fully arrived.
    int nestedResult = -1;
    int ticksBeforeClick = 0;
    bool arrivedWhileBoxOpen = false;
    pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) {
        const QString target = server.uploadsPath();
        auto arrived = [&] {
            const QStringList names = uploaded();
            return names.size() == 1 && QFileInfo(target + QLatin1Char('/') + names[0]).size() == qint64(bytes.size());
        };
        QEventLoop modal;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (arrived())
                modal.quit();
        });
        check.start(20);
        QTimer::singleShot(20000, &modal, &QEventLoop::quit);
        modal.exec();
        arrivedWhileBoxOpen = arrived();
    });
    QTimer::singleShot(300, [&] {
        ticksBeforeClick = ticks;
        nestedResult = gboolFTPUpload(QStringLiteral("logo.jpg"), QString(), false) ? 1 : 0;
    });

    ticker.start();
    EXPECT_TRUE(gboolFTPUpload(QStringLiteral("big.prd"), QStringLiteral("1234"), true)) << server.log().toStdString();
    ticker.stop();

    EXPECT_EQ(nestedResult, 0) << "the click during the transfer ran and was refused";
    expectOnlyMessage(kNotUploaded);
    EXPECT_TRUE(arrivedWhileBoxOpen) << "the transfer goes on under a modal loop";
    const QStringList names = uploaded();
    ASSERT_EQ(names.size(), 1) << "nothing else was sent";
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("1234-")));
    EXPECT_EQ(readFile(server.uploadsPath() + QLatin1Char('/') + names[0]), bytes);
    EXPECT_GT(ticksBeforeClick, 10) << "the window's timer ran while the first bytes went out";
    EXPECT_LT(longestGap, 250) << "generous for sanitizer builds; the benchmark holds the 50 ms aim";

    // Once done, the next upload goes through.
    pl::MessageBoxSeam::clear();
    EXPECT_TRUE(gboolFTPUpload(QStringLiteral("logo.jpg"), QString(), false));
    EXPECT_EQ(readFile(server.uploadsPath() + QStringLiteral("/logo.jpg")), QByteArray("logo"));
}

TEST_F(FtpUpload, TheTransferReportsHowItEndedAndShowsNothing)
{
    startServer();
    writeFile(QStringLiteral("Files/letter.prd"), "<doc/>");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int nobodyListens = closed.serverPort();
    closed.close();

    const struct {
        const char* what;
        const char* file;
        int port;
        FtpResult expected;
    } cases[] = {
        {"sent", "letter.prd", server.port(), FtpResult::Sent},
        {"no such file", "missing.prd", server.port(), FtpResult::NoFile},
        {"a path, not a name", "../letter.prd", server.port(), FtpResult::NoFile},
        {"nobody listens", "letter.prd", nobodyListens, FtpResult::NoConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pl::MessageBoxSeam::clear();
        setFtpPortForTesting(c.port);
        EXPECT_EQ(ftpTransfer(QString::fromLatin1(c.file), QStringLiteral("1234"), true), c.expected);
        EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    }
    EXPECT_EQ(uploaded().size(), 1);
}
