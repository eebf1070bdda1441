#include "modComboBox.h"

#include "platform/screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <cmath>

void SetComboDropWidth(QComboBox* cbo)
{
    // Entries are measured with the font of the window that holds the box.
    const QWidget* form = cbo->window();
    const QFontMetrics metrics(form->font());
    const double tppX = pl::TwipsPerPixelX();
    long widest = 0;
    for (int i = 0; i < cbo->count(); ++i) {
        const long width = std::lround(metrics.horizontalAdvance(cbo->itemText(i)) * tppX);
        widest = std::max(widest, width);
    }
    const double boxWidth = cbo->width() * tppX;
    long w = std::lround(widest + 23 * tppX);
    if (w > 2 * boxWidth)
        w = std::lround(2 * boxWidth);
    else if (w < boxWidth)
        w = std::lround(boxWidth);
    const long pixels = w / std::lround(tppX);
    cbo->view()->setMinimumWidth(int(pixels));
}
