#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// The tests in this folder rely on a real X server of the size they were started for.
TEST(Display, IsARealXServerOfTheRequestedSize)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QSize size = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), qEnvironmentVariable("PELMOR_SCREEN"));
}
