#include "apptest.h"
#include "layer.h"

#include "platform/apppath.h"
#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

void resetTestSeams()
{
    pl::MessageBoxSeam::enable();
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::enable();
    pl::CommonDialogSeam::clear();
    pl::Forms::setModalLoops(false);
    pl::reg::setReadOnlyForTesting(false);
    resetLayerSeams();
}

void settle()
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
    resetTestSeams();
    resetLayer();
}

void AppTest::TearDown()
{
    // First: the windows unloaded below may show a box, and a test's answers must not outlive it.
    resetTestSeams();
    pl::Forms::reset();
    settle();
    resetLayer();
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
