#include "modForm.h"

#include "platform/form.h"
#include "platform/screen.h"

#include <QLineEdit>
#include <cmath>

void CenterForm(pl::Form& frm)
{
    // Worked out in twips, in which the place is given, and placed in pixels.
    const int cx = pl::GetSystemMetrics(pl::SM_CXFULLSCREEN);
    const int cy = pl::GetSystemMetrics(pl::SM_CYFULLSCREEN);
    const int caption = pl::GetSystemMetrics(pl::SM_CYCAPTION);
    const QSize size = frm.size();
    const double left = cx * pl::TwipsPerPixelX() / 2 - pl::twipsX(size.width()) / 2;
    // Rounded to a whole number, halves to the even neighbour, as the original's CInt did.
    const double top = std::nearbyint((cy + caption) * pl::TwipsPerPixelY() / 2 - pl::twipsY(size.height()) / 2) - 500;
    frm.move(pl::pointFromTwips(left, top));
}

void selectFirst100(QLineEdit* box)
{
    box->setSelection(0, qMin(100, box->text().size()));
}
