#include "support/editortest.h"
#include "support/ftpserver.h"
#include "support/mainwindow.h"
#include "support/signin.h"

#include "services/modWinInet.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

namespace {

const QString kConfirm = QStringLiteral("You are about to upload this document to Pelmor Server, are you certain?");
const QString kCompleted = QStringLiteral("Uploading completed.");
const QString kFailed = QStringLiteral("An error has been encountered during uploading.");

} // namespace

// The upload of a saved document, from the editor's Upload button to the files in the FTP
// server's upload folder.
class DocumentUpload : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        gstrFTPHost = QStringLiteral("127.0.0.1");
        gstrFTPUser = server.user();
        gstrFTPPassword = server.password();
        setFtpPortForTesting(server.port());
        signInState().gboolLoggedIn = true;
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrUserName = QStringLiteral("ana@example.org");
    }
    void TearDown() override
    {
        server.stop();
        EditorTest::TearDown();
    }

    // The names in the server's upload folder.
    QStringList uploaded() const { return QDir(server.uploadsPath()).entryList(QDir::Files, QDir::Name); }
    QByteArray uploadedBytes(const QString& name) const { return readFile(server.uploadsPath() + '/' + name); }
    QString uploadedDocument() const
    {
        for (const QString& name : uploaded())
            if (name.endsWith(QStringLiteral(".xml")))
                return name;
        return {};
    }
    // The order the server stored the files in.
    QStringList storedInOrder() const
    {
        QStringList names;
        for (const QString& line : server.log().split('\n'))
            if (line.contains(QStringLiteral("STOR ")))
                names << line.section(QStringLiteral("STOR "), 1).section(' ', 0, 0).section('/', -1);
        return names;
    }

    EditorForm& newDocument(const char* createKey)
    {
        click(QString::fromLatin1(createKey));
        settle();
        return editor(QString::fromLatin1(createKey[0] == 'P'       ? "frmPressRelease"
                                              : createKey[0] == 'A' ? "frmArticle"
                                                                    : "frmClassifiedAds"));
    }
    void saveAs(EditorForm& f, const QString& name)
    {
        pl::CommonDialogSeam::setNextPath(filesPath(name));
        button(f, "Save")->click();
        ASSERT_EQ(EditorFormTest::fileToOpen(f), name);
    }
    void choosePicture(EditorForm& f, const char* button_, const QString& name, QColor colour)
    {
        pl::CommonDialogSeam::setNextPath(writePicture(QStringLiteral("pictures/") + name, colour));
        button(f, button_)->click();
    }

    FtpServer server;
};

TEST_F(DocumentUpload, PressReleaseAndArticleGoUpWithTheirLogo)
{
    for (const char* key : {"PRC", "ABC"}) {
        SCOPED_TRACE(key);
        QDir(server.uploadsPath()).removeRecursively();
        QDir().mkpath(server.uploadsPath());
        pl::MessageBoxSeam::clear();
        EditorForm& f = newDocument(key);
        line(f, "Title")->setText(QStringLiteral("Launch"));
        choosePicture(f, "OpenLogo", QStringLiteral("logo one.png"), Qt::blue);
        const QString file = QStringLiteral("launch-") + QString::fromLatin1(key) + QStringLiteral(".doc");
        saveAs(f, file);
        const QByteArray saved = readFile(filesPath(file));

        const qsizetype storedBefore = storedInOrder().size();
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
        pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
        button(f, "Upload")->click();
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));

        EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted}));
        EXPECT_EQ(boxes().at(0).buttons, pl::MsgBoxButtons::YesNo);
        EXPECT_EQ(boxes().at(0).icon, pl::MsgBoxIcon::Question);
        EXPECT_EQ(boxes().at(1).icon, pl::MsgBoxIcon::Information);
        EXPECT_EQ(status(), QStringLiteral("Uploading completed..."));
        const QString document = uploadedDocument();
        EXPECT_TRUE(document == QStringLiteral("M42-") + before + QStringLiteral(".xml")
                    || document == QStringLiteral("M42-") + after + QStringLiteral(".xml"))
            << document.toStdString();
        EXPECT_EQ(uploadedBytes(document), saved) << "the file as saved, byte for byte";
        EXPECT_EQ(uploadedBytes(QStringLiteral("logo one.png")), readFile(filesPath(QStringLiteral("logo one.png"))));
        EXPECT_EQ(storedInOrder().size() - storedBefore, 2);
        f.Unload();
    }
}

TEST_F(DocumentUpload, WithoutLogoTheUploadEndsAfterTheDocument)
{
    EditorForm& f = newDocument("PRC");
    line(f, "Title")->setText(QStringLiteral("No logo"));
    line(f, "LogoFileName")->setText(QStringLiteral("   "));
    saveAs(f, QStringLiteral("nologo.prd"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted}));
    EXPECT_EQ(uploaded().size(), 1);
    EXPECT_EQ(status(), QStringLiteral("Uploading completed..."));
}

TEST_F(DocumentUpload, AnUploadThatThrowsLeavesTheNextOneFree)
{
    EditorForm& f = newDocument("ABC");
    line(f, "Title")->setText(QStringLiteral("Thrown"));
    line(f, "LogoFileName")->clear();
    saveAs(f, QStringLiteral("thrown.abd"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    pl::MessageBoxSeam::setOnShow([](const pl::MessageBoxSeam::Shown& box) {
        if (box.prompt == kCompleted)
            throw std::runtime_error("thrown inside the upload");
    });
    EXPECT_THROW(f.Upload_Click(), std::runtime_error);

    pl::MessageBoxSeam::clear();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    f.Upload_Click();
    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted})) << "not refused as in progress";
    EXPECT_EQ(storedInOrder().size(), 2);
}

TEST_F(DocumentUpload, AFailedLogoOfAPressReleaseSaysOnlyWhatTheTransferSaid)
{
    EditorForm& f = newDocument("PRC");
    line(f, "Title")->setText(QStringLiteral("Lost logo"));
    line(f, "LogoFileName")->setText(QStringLiteral("gone.png")); // not in Files
    saveAs(f, QStringLiteral("lost.prd"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), (QStringList{kConfirm, QStringLiteral("Could not upload the file to the FTP server.")}));
    EXPECT_EQ(status(), QStringLiteral("Uploading logo..."));
    EXPECT_EQ(uploaded().size(), 1) << "the document went; the logo never existed";
}

TEST_F(DocumentUpload, NoConnectionEndsTheUploadAtTheDocument)
{
    gstrFTPPassword = QStringLiteral("wrong");
    EditorForm& f = newDocument("ABC");
    line(f, "Title")->setText(QStringLiteral("Refused"));
    saveAs(f, QStringLiteral("refused.abd"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), (QStringList{kConfirm, QStringLiteral("Could not establish FTP connection.")}));
    EXPECT_EQ(status(), QStringLiteral("Uploading file..."));
    EXPECT_TRUE(uploaded().isEmpty());
}

TEST_F(DocumentUpload, ClassifiedAdSendsLogoAndTheNamedPicturesInOrder)
{
    EditorForm& f = newDocument("CAC");
    line(f, "Title")->setText(QStringLiteral("Bike"));
    choosePicture(f, "OpenLogo", QStringLiteral("shop.png"), Qt::black);
    choosePicture(f, "OpenPicture1", QStringLiteral("front.png"), Qt::red);
    choosePicture(f, "OpenPicture3", QStringLiteral("back.png"), Qt::green);
    saveAs(f, QStringLiteral("bike.cad"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();

    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted}));
    EXPECT_EQ(status(), QStringLiteral("Uploading completed..."));
    const QStringList order = storedInOrder();
    ASSERT_EQ(order.size(), 4) << server.log().toStdString();
    EXPECT_TRUE(order.at(0).endsWith(QStringLiteral(".xml")));
    EXPECT_EQ(order.mid(1), (QStringList{"shop.png", "front.png", "back.png"}));
    EXPECT_EQ(uploadedBytes(QStringLiteral("back.png")), readFile(filesPath(QStringLiteral("back.png"))));
}

TEST_F(DocumentUpload, ClassifiedAdStopsAtTheFirstPictureThatFails)
{
    EditorForm& f = newDocument("CAC");
    line(f, "Title")->setText(QStringLiteral("Car"));
    choosePicture(f, "OpenPicture1", QStringLiteral("one.png"), Qt::red);
    line(f, "Picture2FileName")->setText(QStringLiteral("missing.png"));
    choosePicture(f, "OpenPicture3", QStringLiteral("three.png"), Qt::green);
    saveAs(f, QStringLiteral("car.cad"));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();

    EXPECT_EQ(prompts(),
              (QStringList{kConfirm, QStringLiteral("Could not upload the file to the FTP server."), kFailed}));
    EXPECT_EQ(status(), QStringLiteral("An error has been encountered during uploading of picture 2."));
    EXPECT_TRUE(uploaded().contains(QStringLiteral("one.png")));
    EXPECT_FALSE(uploaded().contains(QStringLiteral("three.png"))) << "nothing after the failure";
}

TEST_F(DocumentUpload, SignedOutPromptCancelOrBackToTheStartWindow)
{
    EditorForm& f = newDocument("PRC");
    signInState().gboolLoggedIn = false;
    appMain::setPicMenuWidth(2000);

    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Cancel);
    button(f, "Upload")->click();
    ASSERT_EQ(prompts(), QStringList{QStringLiteral("Process could not be continued, please logged in first.")});
    EXPECT_EQ(boxes().first().buttons, pl::MsgBoxButtons::OkCancel);
    EXPECT_EQ(boxes().first().icon, pl::MsgBoxIcon::Question);
    EXPECT_TRUE(f.Visible());
    EXPECT_GT(appMain::picMenuWidth(), 0);

    pl::MessageBoxSeam::clear();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Ok);
    button(f, "Upload")->click();
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(IsFormLoaded(f)) << "hidden, not unloaded";
    EXPECT_EQ(appMain::picMenuWidth(), 0);
    pl::Form* startup = pl::Forms::find(QStringLiteral("frmStartup"));
    ASSERT_NE(startup, nullptr);
    EXPECT_TRUE(startup->Visible());
    EXPECT_TRUE(uploaded().isEmpty());
}

TEST_F(DocumentUpload, UnsavedDocumentIsSavedFirstAndACancelEndsSilently)
{
    EditorForm& f = newDocument("PRC");
    line(f, "Title")->setText(QStringLiteral("Draft"));
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Upload")->click();
    EXPECT_EQ(
        prompts(),
        QStringList{QStringLiteral("This document hasn't been saved yet. You must save it first before uploading.")});
    EXPECT_EQ(EditorFormTest::fileToOpen(f), QString());
    EXPECT_TRUE(uploaded().isEmpty());

    // Chosen this time: saved, stamped with its owner, confirmed, sent.
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("draft.prd")));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Ok);
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_TRUE(QFile::exists(filesPath(QStringLiteral("draft.prd"))));
    EXPECT_EQ(prompts().mid(1), (QStringList{kConfirm, kCompleted}));
    EXPECT_EQ(uploaded().size(), 1);
}

TEST_F(DocumentUpload, EmptyEditorOpensAFileAndUploadsIt)
{
    writeFile(QStringLiteral("Files/given.abd"),
              "<?xml version=\"1.0\"?><article><item><memberid>M7</memberid><title>Given</title></item></article>");
    EditorForm& f = newDocument("ABC");
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("given.abd")));
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Ok);
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts().first(), QStringLiteral("Please open the file you wanted to upload."));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("Given"));
    EXPECT_TRUE(uploadedDocument().startsWith(QStringLiteral("M7-"))) << "another member's document keeps its owner";

    // Cancelled open: nothing further.
    f.New_Click();
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Please open the file you wanted to upload.")});
}

TEST_F(DocumentUpload, OwnerZeroIsStampedBeforeTheConfirmationEvenOnNo)
{
    writeFile(QStringLiteral("Files/orphan.prd"),
              "<?xml version=\"1.0\"?><pr><item><memberid>0</memberid><title>Orphan</title></item></pr>");
    EditorForm& f = newDocument("PRC");
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("orphan.prd")));
    f.Open_Click();
    line(f, "Title")->setText(QStringLiteral("Edited, not saved"));
    pl::MessageBoxSeam::clear();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::No);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), QStringList{kConfirm});
    const QByteArray stamped = readFile(filesPath(QStringLiteral("orphan.prd")));
    EXPECT_TRUE(stamped.contains("<memberid>M42</memberid>")) << stamped.toStdString();
    EXPECT_TRUE(stamped.contains("<title>Orphan</title>")) << "edits since the last save are not written";
    EXPECT_TRUE(uploaded().isEmpty());

    // Yes now: sent under the stamped owner, as last saved.
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();
    EXPECT_TRUE(uploadedDocument().startsWith(QStringLiteral("M42-")));
    EXPECT_EQ(uploadedBytes(uploadedDocument()), stamped);

    // An owner element without text is stamped the same way.
    writeFile(QStringLiteral("Files/blank.prd"), "<pr><item><memberid></memberid><title>Blank</title></item></pr>");
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("blank.prd")));
    f.Open_Click();
    EXPECT_EQ(EditorFormTest::memberID(f), QString());
    pl::MessageBoxSeam::clear();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::No);
    button(f, "Upload")->click();
    EXPECT_EQ(prompts(), QStringList{kConfirm});
    EXPECT_TRUE(readFile(filesPath(QStringLiteral("blank.prd"))).contains("<memberid>M42</memberid>"));
}

TEST_F(DocumentUpload, AWindowClosedWhileItsFilesAreSentLetsTheUploadFinish)
{
    EditorForm& f = newDocument("CAC");
    line(f, "Title")->setText(QStringLiteral("Closed"));
    choosePicture(f, "OpenLogo", QStringLiteral("shop.png"), Qt::black);
    choosePicture(f, "OpenPicture2", QStringLiteral("side.png"), Qt::red);
    saveAs(f, QStringLiteral("closed.cad"));
    // The member closes the window as soon as the document is on its way.
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (status() == QStringLiteral("Uploading file...") && f.IsLoaded()) {
            button(f, "Close")->click();
            watcher.stop();
        }
    });
    watcher.start();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(f, "Upload")->click();

    EXPECT_FALSE(f.IsLoaded()) << "closed while the document was sent";
    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted}));
    EXPECT_EQ(status(), QStringLiteral("Uploading completed..."));
    const QStringList order = storedInOrder();
    ASSERT_EQ(order.size(), 3) << server.log().toStdString();
    EXPECT_EQ(order.mid(1), (QStringList{"shop.png", "side.png"})) << "the names as they were at the click";
    EXPECT_EQ(uploadedBytes(uploadedDocument()), readFile(filesPath(QStringLiteral("closed.cad"))));
}

TEST_F(DocumentUpload, AWindowClosedWhileTheFirstSaveYieldsSendsNothing)
{
    EditorForm& f = newDocument("PRC");
    line(f, "Title")->setText(QStringLiteral("Draft"));
    QTimer::singleShot(0, [&] { button(f, "Close")->click(); });
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("draft.prd")));
    button(f, "Upload")->click();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(
        prompts(),
        QStringList{QStringLiteral("This document hasn't been saved yet. You must save it first before uploading.")});
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("draft.prd"))));
    EXPECT_TRUE(uploaded().isEmpty());
}

TEST_F(DocumentUpload, UploadClickedWhileFilesAreSentIsRefusedWithAStatusText)
{
    EditorForm& ad = newDocument("CAC");
    line(ad, "Title")->setText(QStringLiteral("Busy"));
    choosePicture(ad, "OpenPicture1", QStringLiteral("one.png"), Qt::red);
    saveAs(ad, QStringLiteral("busy.cad"));
    EditorForm& release = newDocument("PRC");
    line(release, "Title")->setText(QStringLiteral("Other"));
    saveAs(release, QStringLiteral("other.prd"));

    // The member clicks Upload in the other editor, then in this one, while the ad is on its way.
    QStringList refusals;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (status() == QStringLiteral("Uploading picture 1...")) {
            button(release, "Upload")->click();
            refusals << status();
            button(ad, "Upload")->click();
            refusals << status();
            watcher.stop();
        }
    });
    watcher.start();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(ad, "Upload")->click();

    EXPECT_EQ(refusals, QStringList(2, QStringLiteral("An upload is in progress, please wait.")));
    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted})) << "no second confirmation, no second transfer";
    EXPECT_EQ(storedInOrder().size(), 2);

    // Once it has ended, the other editor uploads as usual.
    pl::MessageBoxSeam::clear();
    pl::MessageBoxSeam::setNextAnswer(pl::MsgBoxResult::Yes);
    button(release, "Upload")->click();
    EXPECT_EQ(prompts(), (QStringList{kConfirm, kCompleted}));
    EXPECT_EQ(storedInOrder().size(), 3);
}
