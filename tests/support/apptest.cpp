#include "apptest.h"

#include "platform/apppath.h"
#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

void ResetSignInState()
{
    gboolLoggedIn = false;
    for (QString* text : {&gstrUserName, &gstrMemberID, &gstrFirstName, &gstrCountry, &gstrPosition, &gstrCompany,
                          &gstrAboutUs, &gstrLogoFileName, &gstrWebsite, &gstrContactNumber})
        text->clear();
    gvarLastName = QVariant();
}

frmAppMain& ShowMainWindow()
{
    frmAppMain& main = frmAppMain::instance();
    // No splash: its timer would write into the status strip while a test waits.
    main.Splashed(true);
    main.Show();
    Settle();
    return main;
}

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void AppTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("Templates"));
    root.mkpath(QStringLiteral("Files"));
    const QDir templates(QStringLiteral(PELMOR_SOURCE_DIR "/Templates"));
    for (const QString& name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), root.filePath(QStringLiteral("Templates/") + name));
    pl::setAppPath(m_dir.path());
    pl::reg::setStorePath(root.filePath(QStringLiteral("config/HKEY_LOCAL_MACHINE.ini")));
    pl::reg::setReadOnlyForTesting(false);
    pl::MessageBoxSeam::enable();
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::enable();
    pl::CommonDialogSeam::clear();
    ResetSignInState();
}

void AppTest::TearDown()
{
    pl::Forms::reset();
    Settle();
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::clear();
    ResetSignInState();
}

QString AppTest::status()
{
    return frmAppMain::instance().lblStatus()->text();
}

QStringList AppTest::prompts()
{
    QStringList texts;
    for (const auto& box : pl::MessageBoxSeam::shown())
        texts << box.prompt;
    return texts;
}

QString AppTest::filesPath(const QString& name) const
{
    return m_dir.path() + QStringLiteral("/Files/") + name;
}

QString AppTest::writeFile(const QString& relativePath, const QByteArray& content) const
{
    const QString path = m_dir.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(content);
    return path;
}

QByteArray AppTest::readFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
