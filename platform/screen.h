#pragma once

#include <QRect>

class QWidget;

namespace pl {

// Twips per pixel of the screen, from its logical resolution (1440 twips an inch).
double TwipsPerPixelX();
double TwipsPerPixelY();

int pixelsX(double twips);
int pixelsY(double twips);
double twipsX(int pixels);
double twipsY(int pixels);

// The screen metrics the program reads, in pixels.
enum SystemMetric : int {
    SM_CYCAPTION = 4,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
};
int GetSystemMetrics(int index);

} // namespace pl
