#include "support/apptest.h"

#include "shell/frmStartup.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// The shared libraries mapped into this process.
QByteArray mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class StartUpWeight : public AppTest { };

// The page engine, the GL stack it draws with and the transfer library are large and most runs
// never need them: none is loaded until a page window opens or a file is sent. Runs offscreen and
// on a real X server, where a GL context made at start would bring in the driver and its compiler.
TEST_F(StartUpWeight, NeitherThePageEngineNorGLNorTheTransferLibraryIsLoadedAtStart)
{
    showMainWindow();
    frmStartup::instance().Show();
    settle();
    const QString maps = QString::fromLatin1(mappedLibraries());
    ASSERT_FALSE(maps.isEmpty());
    ASSERT_TRUE(maps.contains(QStringLiteral("libQt6Gui"))) << "the check would not see a library";
    const struct {
        const char* pattern;
        const char* what;
    } heavy[] = {
        {"libcurl", "the transfer library"}, {"libQt6WebEngine", "the page engine"},
        {"libGLX_mesa", "the GL driver"},    {"libEGL_mesa", "the GL driver"},
        {"_dri\\.so", "a GL driver"},        {"libLLVM", "the GL driver's compiler"},
    };
    for (const auto& library : heavy) {
        const QRegularExpression path(QStringLiteral("\\S*%1\\S*").arg(QString::fromLatin1(library.pattern)));
        const QRegularExpressionMatch found = path.match(maps);
        EXPECT_FALSE(found.hasMatch()) << library.what << " is loaded at start under "
                                       << QGuiApplication::platformName().toStdString() << ": "
                                       << found.captured().toStdString();
    }
}
