#include "modComboBox.h"

#include "platform/screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <cmath>

namespace {

// The window that holds the box: its top widget, also once it stands in the main window's
// MDI area (where window() would be the main window).
const QWidget* holdingForm(const QWidget* box)
{
    const QWidget* form = box;
    while (form->parentWidget() && !form->isWindow() && !qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        form = form->parentWidget();
    return form;
}

void applyDropWidth(QComboBox* cbo)
{
    // Entries are measured with the font of the window that holds the box.
    const QWidget* form = holdingForm(cbo);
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
    // The list's frame takes exactly this width: left alone, the popup would widen itself to
    // its longest entry, past twice the box.
    cbo->view()->parentWidget()->setFixedWidth(int(pixels));
}

// A box here takes its width from its window's layout, which may give it another width after
// the window's load (its first showing, a resize): the list's width follows it.
class DropWidthKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            applyDropWidth(static_cast<QComboBox*>(watched));
        return false;
    }
};

} // namespace

void SetComboDropWidth(QComboBox* cbo)
{
    applyDropWidth(cbo);
    const QString keeper = QStringLiteral("dropWidthKeeper");
    if (!cbo->findChild<QObject*>(keeper, Qt::FindDirectChildrenOnly)) {
        auto* filter = new DropWidthKeeper(cbo);
        filter->setObjectName(keeper);
        cbo->installEventFilter(filter);
    }
}
