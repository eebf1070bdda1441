#include "screen.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <cmath>

namespace pl {

namespace {
QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}
} // namespace

double TwipsPerPixelX()
{
    QScreen* s = screen();
    return 1440.0 / (s ? s->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY()
{
    QScreen* s = screen();
    return 1440.0 / (s ? s->logicalDotsPerInchY() : 96.0);
}

int pixelsX(double twips)
{
    return int(std::lround(twips / TwipsPerPixelX()));
}
int pixelsY(double twips)
{
    return int(std::lround(twips / TwipsPerPixelY()));
}
double twipsX(int pixels)
{
    return pixels * TwipsPerPixelX();
}
double twipsY(int pixels)
{
    return pixels * TwipsPerPixelY();
}
QPoint pointFromTwips(double leftTwips, double topTwips)
{
    return {pixelsX(leftTwips), pixelsY(topTwips)};
}

int GetSystemMetrics(int index)
{
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    switch (index) {
    case SM_CYCAPTION:
        return caption;
    // The client area of a maximised window: the work area less its caption.
    case SM_CXFULLSCREEN:
        return area.width();
    case SM_CYFULLSCREEN:
        return area.height() - caption;
    default:
        return 0;
    }
}

} // namespace pl
