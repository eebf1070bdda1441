#include "support/apptest.h"
#include "support/ftpserver.h"
#include "support/httpserver.h"

#include "platform/msgbox.h"
#include "services/httpget.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"
#include "services/transfermodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

class TransferModuleTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(http.start());
        http.setDefaultAnswer(TestHttpServer::reply("<resultset>1</resultset>"));
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        gstrAppTitle = QStringLiteral("PELMOR Version 1.0");
        gstrFTPHost = QStringLiteral("127.0.0.1");
        gstrFTPUser = ftp.user();
        gstrFTPPassword = ftp.password();
        setFtpPortForTesting(ftp.port());
        writeFile(QStringLiteral("Files/letter.prd"), "<doc/>");
    }

    void TearDown() override
    {
        ftp.stop();
        for (QString* text : {&gstrAppTitle, &gstrFTPHost, &gstrFTPUser, &gstrFTPPassword})
            text->clear();
        AppTest::TearDown();
    }

    // One request to the loopback service, waited for; the spy counts the finished signals.
    void request(HttpGet& get, QSignalSpy& finished)
    {
        get.start(http.baseUrl().toUtf8() + "ws-login.php", 5000);
        EXPECT_EQ(finished.count(), 0) << "finished() came from within start()";
        ASSERT_TRUE(finished.wait(5000));
        settle();
        EXPECT_EQ(finished.count(), 1);
    }

    QStringList uploaded() const { return QDir(ftp.uploadsPath()).entryList(QDir::Files); }

    TestHttpServer http;
    FtpServer ftp;
};

// Without the module beside the program, a request ends as one that got no answer and an upload
// as one that could not open the connection: the member sees the usual failure, and nothing
// reaches a server. With the module back in its place, both go through.
TEST_F(TransferModuleTest, WithoutTheModuleRequestsAndUploadsFailAsUsualAndNothingIsSent)
{
    setTransferModulePathForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/none"));
    {
        HttpGet get;
        QSignalSpy finished(&get, &HttpGet::finished);
        request(get, finished);
        EXPECT_EQ(get.status(), 0);
        EXPECT_FALSE(get.complete());
        EXPECT_TRUE(get.body().isEmpty());
    }
    EXPECT_EQ(ftpTransfer(QStringLiteral("letter.prd"), QStringLiteral("1234"), true), FtpResult::NoSession);
    EXPECT_FALSE(gboolFTPUpload(QStringLiteral("letter.prd"), QStringLiteral("1234"), true));
    const auto& shown = pl::MessageBoxSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Can not open internet connection."));
    EXPECT_EQ(shown[0].icon(), pl::vbInformation);
    EXPECT_EQ(shown[0].buttons(), pl::vbOKOnly);
    EXPECT_FALSE(transferModuleLoadError().isEmpty());
    EXPECT_TRUE(http.requestLines().isEmpty());
    EXPECT_TRUE(uploaded().isEmpty());

    setTransferModulePathForTesting({});
    ASSERT_NE(transferModule(), nullptr) << transferModuleLoadError().toStdString();
    {
        HttpGet get;
        QSignalSpy finished(&get, &HttpGet::finished);
        request(get, finished);
        EXPECT_EQ(get.status(), 200);
        EXPECT_TRUE(get.complete());
        EXPECT_EQ(get.body(), QByteArray("<resultset>1</resultset>"));
    }
    EXPECT_EQ(http.requestLines().size(), 1);
    pl::MessageBoxSeam::clear();
    EXPECT_TRUE(gboolFTPUpload(QStringLiteral("letter.prd"), QStringLiteral("1234"), true)) << ftp.log().toStdString();
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
    EXPECT_EQ(uploaded().size(), 1);
}
