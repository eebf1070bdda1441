#include "modComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QStringList>
#include <algorithm>
#include <utility>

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

// The widest of the entries in the font, in pixels. Measuring a long list (the 240 country names)
// takes milliseconds, and the same list is asked for again at each resize of its box and by every
// window that shows it: each list is measured once per font.
int widestEntry(const QFont& font, const QStringList& entries)
{
    struct Measured {
        QFont font;
        QStringList entries;
        int widest;
    };
    // A few lists: the program has two kinds, in the fonts of a few windows.
    constexpr qsizetype kKept = 8;
    static QList<Measured> measured;
    for (const Measured& m : std::as_const(measured))
        if (m.font == font && m.entries == entries)
            return m.widest;
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry));
    if (measured.size() == kKept)
        measured.removeFirst();
    measured.append({font, entries, widest});
    return widest;
}

void applyDropWidth(QComboBox* cbo)
{
    // Entries are measured with the font of the window that holds the box.
    const QWidget* form = holdingForm(cbo);
    QStringList entries;
    entries.reserve(cbo->count());
    for (int i = 0; i < cbo->count(); ++i)
        entries.append(cbo->itemText(i));
    const int width = std::clamp(widestEntry(form->font(), entries) + 23, cbo->width(), 2 * cbo->width());
    // The list's frame takes exactly this width: left alone, the popup would widen itself to
    // its longest entry, past twice the box.
    cbo->view()->parentWidget()->setFixedWidth(width);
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
