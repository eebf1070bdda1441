#include "shell/frmAppMain.h"
#include "shell/serviceaddress.h"
#include "shell/wsexchange.h"

#include "platform/doevents.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/runtimeerror.h"
#include "services/httpget.h"
#include "services/modPelmor.h"
#include "support/hostileserver.h"
#include "support/windowtest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// A window with one exchange, as the account and password windows have.
class ExchangeForm : public pl::Form {
public:
    explicit ExchangeForm(WSSetup setup, WSSteps steps = {})
        : pl::Form(QStringLiteral("frmProbe"), Kind::Dialog)
        , m_setup(std::move(setup))
        , m_steps(std::move(steps))
    {
    }

    QTimer* tmrProbe = nullptr;
    WSExchange* wbProbe = nullptr;
    QPlainTextEdit* urlBox = nullptr;
    QPlainTextEdit* pageBox = nullptr;
    WSTickCounter mintTimeoutCounter;
    // As the account and password windows do, the completion turns the timer off first.
    bool timerOffOnCompletion = false;
    QStringList codes;
    // What the result handler does besides recording the code.
    std::function<void(const QString&, const WSReply&)> onResult;

    void mGetProbeResponseData()
    {
        wbProbe->parseReply([this](const QString& code, const WSReply& reply) {
            codes << code;
            if (onResult)
                onResult(code, reply);
        });
    }

protected:
    QWidget* createControls() override
    {
        auto* w = new QWidget;
        urlBox = new QPlainTextEdit(w);
        pageBox = new QPlainTextEdit(w);
        wbProbe = new WSExchange(*this, m_setup, m_steps, mintTimeoutCounter, w);
        tmrProbe = wbProbe->timer();
        wbProbe->setViews(urlBox, pageBox);
        connect(wbProbe, &WSExchange::NavigateComplete2, this, [this] {
            if (timerOffOnCompletion)
                tmrProbe->stop();
            mGetProbeResponseData();
        });
        connect(tmrProbe, &QTimer::timeout, this, [this] { wbProbe->tick(); });
        return w;
    }
    void controlsDestroyed() override
    {
        tmrProbe = nullptr;
        wbProbe = nullptr;
        urlBox = pageBox = nullptr;
    }

private:
    WSSetup m_setup;
    WSSteps m_steps;
};

WSSetup probeSetup()
{
    WSSetup s;
    s.script = QStringLiteral("ws-probe.php");
    s.startStatus = QStringLiteral("Probing...");
    s.progressText = QStringLiteral("Probing, please wait... ");
    s.timeoutStatus = QStringLiteral("Unable to probe due to internet connection time out.");
    s.limit = 20;
    s.parserName = QStringLiteral("mGetProbeResponseData");
    return s;
}

// The longest time the event loop went without running a window's timer, while it is watched.
class EventLoopPauses {
public:
    EventLoopPauses()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_ticker.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// The process's resident memory, now and at its peak since the peak was last reset, in KB.
qint64 memoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// PHP's own web server on a free loopback port, running the tests' service script: it writes
// each request's decoded query as a line of JSON into its log and answers with a result code.
class PhpService {
public:
    ~PhpService()
    {
        m_php.kill();
        m_php.waitForFinished();
    }

    bool start()
    {
        const QString output = m_dir.filePath(QStringLiteral("server.txt"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELMOR_TEST_LOG"), logPath());
        m_php.setProcessEnvironment(env);
        m_php.setWorkingDirectory(m_dir.path());
        m_php.setProcessChannelMode(QProcess::MergedChannels);
        m_php.setStandardOutputFile(output);
        m_php.start(QStringLiteral("php"),
                    {QStringLiteral("-S"), QStringLiteral("127.0.0.1:0"),
                     QStringLiteral(PELMOR_SOURCE_DIR "/tests/support/logservice.php")});
        if (!m_php.waitForStarted())
            return false;
        // The server names the port it took once it listens.
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
        return QTest::qWaitFor(
                   [&] {
                       QFile file(output);
                       if (!file.open(QIODevice::ReadOnly))
                           return false;
                       const QRegularExpressionMatch match = listening.match(QString::fromUtf8(file.readAll()));
                       m_port = match.hasMatch() ? match.captured(1).toInt() : 0;
                       return m_port != 0 || m_php.state() == QProcess::NotRunning;
                   },
                   10000)
            && m_port != 0;
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    // Each request's decoded query, in the order they came.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> result;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                result << QJsonDocument::fromJson(line).object();
        return result;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_php;
    int m_port = 0;
};

class Exchange : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        frmAppMain::instance().Load();
    }
    void TearDown() override
    {
        delete probe;
        probe = nullptr;
        AppTest::TearDown();
    }

    ExchangeForm& make(WSSetup setup = probeSetup(), WSSteps steps = {})
    {
        delete probe;
        probe = new ExchangeForm(std::move(setup), std::move(steps));
        probe->Load();
        return *probe;
    }

    // Sends, then waits until the answer has come back and been handled.
    void sendAndSettle(const WSKeys& keys)
    {
        probe->wbProbe->send(keys);
        settleExchange(probe->wbProbe);
    }

    ExchangeForm* probe = nullptr;
};

} // namespace

TEST(WSExchangeUrl, KeysInOrderWithEncodedValuesAfterTheBase)
{
    setServiceBaseForTesting(QStringLiteral("http://127.0.0.1:8/"));
    EXPECT_EQ(WSExchange::buildUrl(QStringLiteral("ws-login.php"),
                                   {{QStringLiteral("username"), QStringLiteral(" a b@x.org ")},
                                    {QStringLiteral("password"), QStringLiteral("p&q=r#s+t%41")},
                                    {QStringLiteral("now"), QStringLiteral("1/2/24 10:11:12")}}),
              QStringLiteral("http://127.0.0.1:8/ws-login.php?username=%20a%20b%40x.org%20"
                             "&password=p%26q%3Dr%23s%2Bt%2541&now=1%2F2%2F24%2010%3A11%3A12"));
    EXPECT_EQ(WSExchange::buildUrl(QStringLiteral("ws-x.php"), {{QStringLiteral("k"), QString()}}),
              QStringLiteral("http://127.0.0.1:8/ws-x.php?k="));
    setServiceBaseForTesting({});
}

TEST(WSExchangeNow, SystemShortDateAndTimeToTheSecond)
{
    const QString now = WSExchange::Now();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(now.startsWith(date + QLatin1Char(' '))) << now.toStdString();
    const QString time = now.mid(date.size() + 1);
    const QTime parsed = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (locale.timeFormat(QLocale::LongFormat).startsWith(QLatin1String("HH:mm:ss"))) {
        ASSERT_TRUE(parsed.isValid()) << time.toStdString();
        EXPECT_LE(std::abs(parsed.secsTo(QTime::currentTime())), 2);
    }
    EXPECT_FALSE(time.contains(QLatin1String("UTC"))) << "no time zone in the general date";
}

TEST(WSReplyParse, ResultCodeAndElementsOfTheReplyText)
{
    struct Case {
        const char* text;
        const char* code;    // nullptr: error 91
        qsizetype size = -1; // of the text, where it holds a zero
    };
    const Case cases[] = {
        {"<resultset>1</resultset>", "1"},
        {"&lt;resultset&gt;1&lt;/resultset&gt;", "1"},
        {"<resultset>2</resultset><resultset>3</resultset>", "2"},
        {"<resultset> 1</resultset>", " 1"},
        {"<a><b><resultset>3</resultset></b></a>", "3"},
        {"<resultset>1<i>x</i>2</resultset>", "1x2"},
        {"<resultset/>", ""},
        {"<resultset>1", nullptr},
        {"<other>1</other>", nullptr},
        {"resultset 1", nullptr},
        {"<RESULTSET>1</RESULTSET>", nullptr},
        // Read as XML reads it: white space is text, and what is not well-formed XML has no elements.
        {"<resultset> </resultset>", " "},
        {"<resultset>a&amp;b&#x41;<![CDATA[<c>]]></resultset>", "a&bA<c>"},
        {"<resultset>&nbsp;1</resultset>", nullptr},
        {"<resultset>&#1;</resultset>", nullptr},
        {"<resultset>1\x01</resultset>", nullptr},
        {"</response><resultset>1</resultset><response>", nullptr},
        {"<?xml version=\"1.0\"?><resultset>1</resultset>", nullptr},
        // A zero is no character of XML, wherever it stands.
        {"<resultset>1</resultset>\0", nullptr, 25},
        {"<resultset>1\0</resultset>", nullptr, 25},
    };
    for (const Case& c : cases) {
        const WSReply reply(QString::fromUtf8(c.text, c.size));
        if (c.code) {
            EXPECT_EQ(reply.node(QStringLiteral("resultset")), QString::fromUtf8(c.code)) << c.text;
        } else {
            try {
                reply.node(QStringLiteral("resultset"));
                ADD_FAILURE() << "no error for " << c.text;
            } catch (const pl::RuntimeError& e) {
                EXPECT_EQ(e.number(), pl::errObjectNotSet) << c.text;
            }
        }
    }
    // A text that begins with U+FEFF keeps it: a character of the text, not a byte order mark.
    const QString feff(QChar(0xFEFF));
    EXPECT_EQ(WSReply(QStringLiteral("<fname>%1Ann</fname>").arg(feff)).node(QStringLiteral("fname")),
              feff + QStringLiteral("Ann"));
}

TEST(pageText, ReadInTheCharsetThePageNamesElseUtf8ElseWindows1252)
{
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
        QString text;
    };
    const QString rene = QStringLiteral("Ren\u00e9");
    const Case cases[] = {
        {"ISO-8859-1 by the header", "Ren\xe9", "text/html; charset=ISO-8859-1", rene},
        {"a quoted charset", "Ren\xe9", "text/html;charset=\"iso-8859-1\"", rene},
        {"Latin-1 is read as windows-1252", "\x80 \x93Ren\xe9\x94", "text/html; charset=latin1",
         QStringLiteral("\u20ac \u201cRen\u00e9\u201d")},
        {"UTF-8 by the header", "Ren\xc3\xa9", "text/html; charset=utf-8", rene},
        {"UTF-8 without a charset", "Ren\xc3\xa9", "text/html", rene},
        {"UTF-8 without a Content-Type", "Ren\xc3\xa9", "", rene},
        {"windows-1252 without a charset", "\x80 Ren\xe9", "text/html", QStringLiteral("\u20ac Ren\u00e9")},
        {"UTF-8 cut in a character", "Ren\xc3", "text/html", QStringLiteral("Ren\u00c3")},
        {"<meta charset>", "<meta charset=\"iso-8859-1\" />Ren\xe9", "text/html",
         QStringLiteral("<meta charset=\"iso-8859-1\" />") + rene},
        {"<meta http-equiv>", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">Ren\xe9",
         "text/html",
         QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">") + rene},
        {"the header before the <meta>", "<meta charset=\"utf-8\">Ren\xe9", "text/html; charset=iso-8859-1",
         QStringLiteral("<meta charset=\"utf-8\">") + rene},
        {"an unknown charset is passed over", "Ren\xc3\xa9", "text/html; charset=x-unknown", rene},
        {"the byte order mark before all", "\xef\xbb\xbfRen\xc3\xa9", "text/html; charset=iso-8859-1", rene},
        {"UTF-16 by its byte order mark", QByteArray("\xff\xfeR\0e\0n\0\xe9\0", 10), "text/html", rene},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageText(c.body, c.contentType), c.text) << c.name;
}

TEST_F(Exchange, SendsOneGetWithTheExactRequestLineAndHandsOverTheCode)
{
    ExchangeForm& form = make();
    server.enqueue(TestHttpServer::reply("&lt;resultset&gt;1&lt;/resultset&gt;"));
    const QString before = WSExchange::Now();
    const QString url = form.wbProbe->send({{QStringLiteral("memid"), QStringLiteral("M 7")},
                                            {QStringLiteral("current"), QStringLiteral("a&b=c#d+e")},
                                            {QStringLiteral("now"), WSExchange::Now()}});
    const QString after = WSExchange::Now();
    EXPECT_EQ(form.urlBox->toPlainText(), url);
    EXPECT_EQ(form.wbProbe->LocationURL(), url);
    EXPECT_EQ(form.mintTimeoutCounter.value(), 1);
    EXPECT_EQ(status(), QStringLiteral("Probing..."));
    EXPECT_TRUE(form.tmrProbe->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.codes.isEmpty(); }, 5000));

    ASSERT_EQ(server.requestLines().size(), 1);
    const QString prefix = QStringLiteral("GET /ws-probe.php?memid=M%207&current=a%26b%3Dc%23d%2Be&now=");
    QStringList expected;
    for (const QString& now : {before, after})
        expected << prefix + encodeQueryValue(now) + QStringLiteral(" HTTP/1.1");
    EXPECT_TRUE(expected.contains(server.requestLines().first())) << server.requestLines().first().toStdString();

    EXPECT_EQ(form.codes, QStringList{QStringLiteral("1")});
    EXPECT_FALSE(form.tmrProbe->isActive()) << "a reply turns the timer off";
    EXPECT_NE(form.wbProbe->LocationURL(), url) << "the reset navigation follows a handled code";
    EXPECT_EQ(form.pageBox->toPlainText(), QStringLiteral("&lt;resultset&gt;1&lt;/resultset&gt;"));
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    settle();
    EXPECT_EQ(server.requestLines().size(), 1) << "the reset navigation sends nothing";
}

TEST_F(Exchange, WhatIsNotAReplyIsDroppedAndTheTimerGoesOn)
{
    struct Case {
        const char* name;
        TestHttpServer::Answer answer;
    };
    const Case cases[] = {
        {"whole page",
         TestHttpServer::reply("<html><HEAD><title>x</title></HEAD><body><resultset>1</resultset></body></html>")},
        {"lower-case head", TestHttpServer::reply("<html><head>x</head><resultset>1</resultset></html>")},
        {"head with attributes", TestHttpServer::reply("<Head profile=\"p\"></Head><resultset>1</resultset>")},
        {"HTTP 500", TestHttpServer::reply("<resultset>1</resultset>", 500)},
        {"HTTP 404", TestHttpServer::reply("<resultset>1</resultset>", 404)},
    };
    ExchangeForm& form = make();
    for (const Case& c : cases) {
        server.enqueue(c.answer);
        sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(form.codes.isEmpty());
        EXPECT_TRUE(form.tmrProbe->isActive());
        EXPECT_EQ(status(), QStringLiteral("Probing...")) << "no status";
        EXPECT_TRUE(form.wbProbe->LocationURL().contains(QLatin1String("ws-probe.php"))) << "no reset navigation";
        EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    }
    // A <header> element is no head of a page.
    server.enqueue(TestHttpServer::reply("<header>h</header><resultset>1</resultset>"));
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(form.codes, QStringList{QStringLiteral("1")});
}

TEST_F(Exchange, NoServerAndAConnectionClosedWithoutAnswerAreDropped)
{
    ExchangeForm& form = make();
    server.setDefaultAnswer(TestHttpServer::held());
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("1")}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            server.dropHeld();
            return !form.wbProbe->Busy();
        },
        5000));
    settle();
    EXPECT_TRUE(form.codes.isEmpty());

    // A reply cut off by a connection closed before its end.
    TestHttpServer::Answer cut = TestHttpServer::reply("<resultset>1</resultset>");
    cut.missing = 40;
    server.setDefaultAnswer(cut);
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("cut")}});
    EXPECT_TRUE(form.codes.isEmpty()) << "a reply cut short is no reply";
    form.pageBox->clear();

    server.stop();
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("2")}});
    EXPECT_TRUE(form.codes.isEmpty());
    EXPECT_TRUE(form.tmrProbe->isActive());
    EXPECT_EQ(status(), QStringLiteral("Probing..."));
    EXPECT_TRUE(form.pageBox->toPlainText().isEmpty()) << "no page was loaded";
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
}

// The service may have acted on a request whose connection then closed: it is never sent again,
// and the time-out reports it.
TEST_F(Exchange, ARequestClosedUnansweredGoesOutOnceAndTheTimeOutFollows)
{
    ExchangeForm& form = make();
    form.tmrProbe->setInterval(3600 * 1000); // the test ticks
    server.setDefaultAnswer(TestHttpServer::held());
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("once")}});
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(server.dropHeld());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.wbProbe->Busy(); }, 5000)) << "the request was sent again";
    settle();
    EXPECT_EQ(server.targets(), QStringList{QStringLiteral("/ws-probe.php?k=once")});
    EXPECT_TRUE(form.tmrProbe->isActive());
    for (int i = 1; i <= 19; ++i)
        form.wbProbe->tick();
    EXPECT_TRUE(prompts().isEmpty());
    form.wbProbe->tick();
    EXPECT_EQ(prompts(), QStringList{kTimedOut});
    EXPECT_EQ(status(), QStringLiteral("Unable to probe due to internet connection time out."));
    EXPECT_TRUE(form.codes.isEmpty());
    EXPECT_EQ(server.requestLines().size(), 1);
}

// A service whose certificate no authority of the system vouches for gets nothing: the request
// stays unsent and the time-out reports it.
TEST_F(Exchange, AnUntrustedCertificateIsRefusedBeforeTheRequestAndTheTimeOutFollows)
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    // Made out for 127.0.0.1: only its issuer is wrong.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile keyFile(keyPath);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(certificatePath).value(0));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    ASSERT_FALSE(tls.localCertificate().isNull());
    ASSERT_FALSE(tls.privateKey().isNull());

    QSslServer service;
    service.setSslConfiguration(tls);
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    int handshakes = 0;
    QList<QSsl::AlertType> alerts;
    QByteArray received;
    QObject::connect(&service, &QSslServer::startedEncryptionHandshake, [&] { ++handshakes; });
    QObject::connect(&service, &QSslServer::alertReceived,
                     [&](QSslSocket*, QSsl::AlertLevel, QSsl::AlertType type, const QString&) { alerts << type; });
    QObject::connect(&service, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* socket = service.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] { received += socket->readAll(); });
    });
    setServiceBaseForTesting(QStringLiteral("https://127.0.0.1:%1/").arg(service.serverPort()));

    ExchangeForm& form = make();
    form.tmrProbe->setInterval(3600 * 1000); // the test ticks
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("secret")}});
    const bool ended = QTest::qWaitFor([&] { return !form.wbProbe->Busy() || !received.isEmpty(); }, 10000);
    ASSERT_TRUE(received.isEmpty()) << received.toStdString();
    ASSERT_TRUE(ended);
    ASSERT_FALSE(form.wbProbe->Busy());
    settle();
    EXPECT_EQ(handshakes, 1) << "the connection reached the server";
    EXPECT_EQ(alerts, QList<QSsl::AlertType>{QSsl::AlertType::UnknownCa}) << "the client refused the certificate";
    EXPECT_TRUE(form.codes.isEmpty());
    EXPECT_TRUE(form.pageBox->toPlainText().isEmpty());
    EXPECT_TRUE(form.tmrProbe->isActive());
    for (int i = 1; i <= 20; ++i)
        form.wbProbe->tick();
    EXPECT_EQ(prompts(), QStringList{kTimedOut});
}

TEST_F(Exchange, AnEmptyPageGivesNoCodeButTheResetNavigation)
{
    ExchangeForm& form = make();
    server.enqueue(TestHttpServer::reply(""));
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_TRUE(form.codes.isEmpty());
    EXPECT_FALSE(form.wbProbe->LocationURL().contains(QLatin1String("ws-probe.php")));
    EXPECT_TRUE(form.tmrProbe->isActive()) << "the time-out still follows";
    EXPECT_EQ(server.requestLines().size(), 1);
}

TEST_F(Exchange, AReplyThatIsNotOneEndsInTheErrorReportWithoutReset)
{
    WSSteps steps;
    steps.beforeErrorReport = [] { setStatus(QStringLiteral("An error occured during update.")); };
    ExchangeForm& form = make(probeSetup(), steps);
    for (const char* body : {"<resultset>1", "<result>1</result>"}) {
        pl::MessageBoxSeam::clear();
        server.enqueue(TestHttpServer::reply(body));
        sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
        ASSERT_EQ(pl::MessageBoxSeam::shown().size(), 1) << body;
        const auto& box = pl::MessageBoxSeam::shown().first();
        EXPECT_EQ(box.prompt,
                  QStringLiteral("91\r\n\r\nObject variable or With block variable not set\r\n\r\n"
                                 "mGetProbeResponseData"));
        EXPECT_EQ(box.style, pl::vbOKOnly | pl::vbCritical);
        EXPECT_EQ(box.title, gstrAppTitle);
        EXPECT_EQ(status(), QStringLiteral("An error occured during update."));
        EXPECT_TRUE(form.tmrProbe->isActive()) << "the timer keeps counting to the time-out";
        EXPECT_TRUE(form.wbProbe->LocationURL().contains(QLatin1String("ws-probe.php"))) << "no reset";
        EXPECT_TRUE(form.codes.isEmpty());
    }
}

TEST_F(Exchange, AnErrorInTheHandlerIsReportedWithoutReset)
{
    ExchangeForm& form = make();
    form.onResult = [](const QString&, const WSReply& reply) { reply.node(QStringLiteral("memid")); };
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(prompts(),
              QStringList{QStringLiteral("91\r\n\r\nObject variable or With block variable not set\r\n\r\n"
                                         "mGetProbeResponseData")});
    EXPECT_FALSE(form.tmrProbe->isActive()) << "the code was read: the timer was off already";
    EXPECT_TRUE(form.wbProbe->LocationURL().contains(QLatin1String("ws-probe.php")));
}

TEST_F(Exchange, AHandlerThatUnloadsItsWindowEndsTheExchange)
{
    ExchangeForm& form = make();
    form.onResult = [&form](const QString&, const WSReply&) { form.Unload(); };
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
    QPointer<WSExchange> exchange(form.wbProbe);
    const QString url = exchange->LocationURL();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsLoaded(); }, 5000));
    if (exchange) {
        EXPECT_EQ(exchange->LocationURL(), url) << "no reset navigation";
    }
    EXPECT_EQ(form.codes, QStringList{QStringLiteral("1")});
    settle();
    EXPECT_TRUE(exchange.isNull()) << "the exchange dies with the window's controls";
}

TEST_F(Exchange, SendingAgainAbandonsTheRequestStillWaiting)
{
    ExchangeForm& form = make();
    server.enqueue(TestHttpServer::held());
    server.enqueue(TestHttpServer::reply("<resultset>2</resultset>"));
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("first")}});
    ASSERT_TRUE(server.waitForRequests(1));
    form.wbProbe->tick();
    form.wbProbe->tick();
    EXPECT_EQ(form.mintTimeoutCounter.value(), 3);
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("second")}});
    EXPECT_EQ(form.mintTimeoutCounter.value(), 1) << "the count starts anew";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.codes.isEmpty(); }, 5000));
    // The first request's late answer finds nobody waiting for it.
    server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>"));
    settle();
    QTest::qWait(50);
    EXPECT_EQ(form.codes, QStringList{QStringLiteral("2")});
    EXPECT_EQ(server.targets(),
              (QStringList{QStringLiteral("/ws-probe.php?k=first"), QStringLiteral("/ws-probe.php?k=second")}));
}

TEST_F(Exchange, TicksCountToTheLimitAndTimeOutOnce)
{
    ExchangeForm& form = make();
    server.enqueue(TestHttpServer::held());
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
    QStringList seen;
    for (int i = 1; i <= 19; ++i) {
        form.wbProbe->tick();
        seen << status();
    }
    EXPECT_EQ(seen.first(), QStringLiteral("Probing, please wait... (1)"));
    EXPECT_EQ(seen.last(), QStringLiteral("Probing, please wait... (19)"));
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());

    // The twentieth tick shows (20) and the message; a tick while the box is open adds nothing.
    QString statusWhileOpen;
    pl::MessageBoxSeam::setOnShow([&](const pl::MessageBoxSeam::Shown&) {
        statusWhileOpen = status();
        form.wbProbe->tick();
    });
    form.wbProbe->tick();
    EXPECT_EQ(statusWhileOpen, QStringLiteral("Probing, please wait... (20)"));
    ASSERT_EQ(pl::MessageBoxSeam::shown().size(), 1);
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().prompt, kTimedOut);
    EXPECT_EQ(pl::MessageBoxSeam::shown().first().style, pl::vbOKOnly | pl::vbExclamation);
    EXPECT_EQ(status(), QStringLiteral("Unable to probe due to internet connection time out."));
    EXPECT_FALSE(form.tmrProbe->isActive());
    EXPECT_EQ(form.mintTimeoutCounter.value(), 0);

    // A reply after the time-out is still handled.
    ASSERT_TRUE(server.waitForRequests(1));
    server.answerHeld(TestHttpServer::reply("<resultset>1</resultset>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.codes.isEmpty(); }, 5000));
    EXPECT_EQ(form.codes, QStringList{QStringLiteral("1")});
}

TEST_F(Exchange, TheRealTimerDrivesTheTicks)
{
    WSSetup setup = probeSetup();
    setup.limit = 2;
    ExchangeForm& form = make(setup);
    form.tmrProbe->setInterval(20);
    server.enqueue(TestHttpServer::held());
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.tmrProbe->isActive(); }, 5000));
    EXPECT_EQ(prompts(), QStringList{kTimedOut});
    EXPECT_EQ(status(), QStringLiteral("Unable to probe due to internet connection time out."));
}

TEST_F(Exchange, TwoExchangesOnOneCounterAdvanceAndResetIt)
{
    ExchangeForm& form = make();
    WSSetup other = probeSetup();
    other.script = QStringLiteral("ws-other.php");
    auto* second = new WSExchange(form, other, {}, form.mintTimeoutCounter, form.widget());
    QTimer* timer = second->timer();
    server.setDefaultAnswer(TestHttpServer::held());
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
    form.wbProbe->tick();
    second->tick();
    EXPECT_EQ(form.mintTimeoutCounter.value(), 3);
    second->send({{QStringLiteral("k"), QStringLiteral("w")}});
    EXPECT_EQ(form.mintTimeoutCounter.value(), 1);
    EXPECT_TRUE(form.tmrProbe->isActive());
    EXPECT_TRUE(timer->isActive());
}

TEST_F(Exchange, OptionalStepsOfTheAccountWindows)
{
    WSSetup setup = probeSetup();
    setup.startStatus.clear();
    setup.startCount = 0;
    setup.limit = 10;
    WSSteps steps;
    steps.beforeReading = [] {
        setStatus(QStringLiteral("Parsing server response..."));
        pl::DoEvents();
    };
    ExchangeForm& form = make(setup, steps);
    form.timerOffOnCompletion = true;
    setStatus(QStringLiteral("before"));
    server.enqueue(TestHttpServer::reply(""));
    form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(status(), QStringLiteral("before")) << "no start status";
    EXPECT_EQ(form.mintTimeoutCounter.value(), 0);
    form.wbProbe->tick();
    EXPECT_EQ(status(), QStringLiteral("Probing, please wait... (0)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.wbProbe->Busy(); }, 5000));
    settle();
    EXPECT_FALSE(form.tmrProbe->isActive()) << "an empty page turns this timer off";

    QString statusInHandler;
    form.onResult = [&](const QString&, const WSReply&) { statusInHandler = status(); };
    server.enqueue(TestHttpServer::reply("<resultset>1</resultset>"));
    sendAndSettle({{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(statusInHandler, QStringLiteral("Parsing server response..."));
}

TEST_F(Exchange, EachOfAThousandRequestsInARowReachesTheServiceOnce)
{
    PhpService php;
    ASSERT_TRUE(php.start()) << "php -S did not start";
    setServiceBaseForTesting(php.baseUrl());
    ExchangeForm& form = make();
    QEventLoop loop;
    form.onResult = [&loop](const QString&, const WSReply&) { loop.quit(); };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);

    constexpr int kCount = 1000;
    for (int i = 0; i < kCount; ++i) {
        form.wbProbe->send({{QStringLiteral("value"), QStringLiteral("Ren\u00e9 & %1").arg(i)}});
        guard.start(10000);
        loop.exec();
        ASSERT_EQ(form.codes.size(), i + 1) << "no answer to request " << i;
    }

    QHash<QString, int> times;
    for (const QJsonObject& query : php.requests())
        ++times[query.value(QStringLiteral("value")).toString()];
    int twice = 0;
    for (int i = 0; i < kCount; ++i) {
        const int n = times.value(QStringLiteral("Ren\u00e9 & %1").arg(i));
        EXPECT_GE(n, 1) << "request " << i << " never arrived";
        twice += n > 1 ? 1 : 0;
    }
    EXPECT_EQ(twice, 0) << twice << " of " << kCount << " requests reached the service more than once";
    EXPECT_EQ(times.size(), kCount);
}

// Replies far beyond what the service sends are given up as soon as they pass the limit, whether
// announced, streamed without end, or compressed: nothing of them is read, decoded or shown, the
// memory stays flat and the window keeps running; the time-out reports them.
TEST_F(Exchange, AReplyPastTheLimitIsGivenUpUnreadWithoutMemoryOrPause)
{
    HostileHttpServer hostile;
    ASSERT_TRUE(hostile.start()) << "python3 did not start the server";
    setServiceBaseForTesting(hostile.baseUrl());
    auto setupFor = [](const char* script) {
        WSSetup setup = probeSetup();
        setup.script = QString::fromLatin1(script);
        return setup;
    };
    // Once, so that the transfer library and what it loads are in before anything is measured.
    ExchangeForm& warm = make(setupFor("late"));
    warm.wbProbe->send({{QStringLiteral("ms"), QStringLiteral("0")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warm.codes.isEmpty(); }, 10000));
    EXPECT_EQ(warm.codes, QStringList{QStringLiteral("1")});

    for (const char* script :
         {"announced-2gb", "unannounced-2gb", "endless-chunked", "gzip-bomb", "gzip-endless", "deflate-nothing"}) {
        SCOPED_TRACE(script);
        ExchangeForm& form = make(setupFor(script));
        settle();
        ASSERT_TRUE(resetPeakMemory()) << "the peak memory cannot be measured";
        const qint64 before = memoryKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        {
            EventLoopPauses pauses;
            form.wbProbe->send({{QStringLiteral("k"), QStringLiteral("v")}});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form.wbProbe->Busy(); }, 20000)) << "the reply was not given up";
            settle();
            EXPECT_LT(pauses.longestMs(), 100) << "a bound for a hang, not a speed test";
        }
        EXPECT_LT(clock.elapsed(), 10000) << "given up at the limit, not at the time-out";
        const qint64 grownKb = memoryKb("VmHWM:") - before;
        EXPECT_LT(grownKb, 64 * 1024) << grownKb << " KB more at the peak";
        EXPECT_TRUE(form.codes.isEmpty());
        EXPECT_TRUE(form.pageBox->toPlainText().isEmpty()) << "nothing of it is shown";
        EXPECT_TRUE(form.wbProbe->documentText().isEmpty()) << "nothing of it is decoded";
        EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
        EXPECT_TRUE(form.tmrProbe->isActive()) << "the time-out follows";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return hostile.closedAfter(QLatin1Char('/') + QLatin1String(script) + QStringLiteral("?k=v")) >= 0; },
            5000))
            << "the connection was not closed";
    }
}

// A reply that comes after the time-out message is still handled, up to a grace after it; a
// peer slower than that, even one that sends a byte a second, has its connection closed then.
TEST_F(Exchange, AReplyIsWaitedForUntilAGraceAfterTheTimeOutAndNoLonger)
{
    HostileHttpServer hostile;
    ASSERT_TRUE(hostile.start()) << "python3 did not start the server";
    setServiceBaseForTesting(hostile.baseUrl());
    WSExchange::setLateReplyGraceForTesting(1000);
    // The time-out message at the second tick, two seconds after sending: the bound is at three.
    constexpr qint64 kBoundMs = 3000;
    struct Case {
        const char* script;
        const char* ms;
        bool handled;
    };
    const Case cases[] = {
        {"late", "2300", true},
        {"late", "5000", false},
        {"trickle", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.ms);
        pl::MessageBoxSeam::clear();
        WSSetup setup = probeSetup();
        setup.script = QString::fromLatin1(c.script);
        setup.limit = 2;
        ExchangeForm& form = make(setup);
        QStringList promptsAtCode;
        form.onResult = [&](const QString&, const WSReply&) { promptsAtCode = prompts(); };
        QElapsedTimer clock;
        clock.start();
        form.wbProbe->send({{QStringLiteral("ms"), QString::fromLatin1(c.ms)}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.wbProbe->Busy(); }, kBoundMs + 5000));
        const qint64 ended = clock.elapsed();
        settle();
        EXPECT_EQ(prompts(), QStringList{kTimedOut});
        if (c.handled) {
            EXPECT_EQ(form.codes, QStringList{QStringLiteral("1")});
            EXPECT_EQ(promptsAtCode, QStringList{kTimedOut}) << "the reply came after the time-out message";
        } else {
            EXPECT_TRUE(form.codes.isEmpty());
            EXPECT_GE(ended, kBoundMs - 100);
            EXPECT_LT(ended, kBoundMs + 2000);
            double closed = -1;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    closed = hostile.closedAfter(
                        QStringLiteral("/%1?ms=%2").arg(QLatin1String(c.script), QLatin1String(c.ms)));
                    return closed >= 0;
                },
                5000))
                << "the server did not see the connection closed";
            EXPECT_LT(closed, (kBoundMs + 2000) / 1000.0);
        }
    }
}
