#include "support/apptest.h"

#include "platform/form.h"

#include <QFile>

namespace {

// The shared libraries mapped into this process.
QByteArray MappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class StartUpWeight : public AppTest {};

// The page engine and the transfer library are large and most runs never need them: neither is
// loaded until a page window opens or a file is sent.
TEST_F(StartUpWeight, NeitherThePageEngineNorTheTransferLibraryIsLoadedAtStart)
{
    ShowMainWindow();
    pl::Forms::instance(QStringLiteral("frmStartup"))->Show();
    Settle();
    const QByteArray maps = MappedLibraries();
    ASSERT_FALSE(maps.isEmpty());
    EXPECT_FALSE(maps.contains("libcurl")) << "libcurl is loaded at start";
    EXPECT_FALSE(maps.contains("libQt6WebEngine")) << "the page engine is loaded at start";
}
