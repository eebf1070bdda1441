#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

// True when the screen itself (not the widget's own idea of its contents) shows colour over a
// square at the centre of widget: what the member sees there once the window system has it.
inline bool screenShowsColour(const QWidget* widget, QColor colour, int side = 16)
{
    if (!widget || !widget->isVisible())
        return false;
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    QScreen* screen = widget->screen();
    const QPoint origin = centre - screen->geometry().topLeft() - QPoint(side / 2, side / 2);
    const QImage image = screen->grabWindow(0, origin.x(), origin.y(), side, side).toImage();
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (qAbs(seen.red() - colour.red()) > 2 || qAbs(seen.green() - colour.green()) > 2
                || qAbs(seen.blue() - colour.blue()) > 2)
                return false;
        }
    }
    return true;
}
