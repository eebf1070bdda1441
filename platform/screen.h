#pragma once

#include <QPoint>

class QWidget;

namespace pl {

// Twips per pixel of the screen, from its logical resolution (1440 twips an inch). Twips are the
// unit some windows' places and sizes were designed in; the code works in pixels and converts
// where such a number is given.
double TwipsPerPixelX();
double TwipsPerPixelY();

int pixelsX(double twips);
int pixelsY(double twips);
double twipsX(int pixels);
double twipsY(int pixels);
// A place given in twips, in pixels.
QPoint pointFromTwips(double leftTwips, double topTwips);

// The screen metrics the program reads, in pixels.
enum SystemMetric : int {
    SM_CYCAPTION = 4,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
};
int GetSystemMetrics(int index);

} // namespace pl
