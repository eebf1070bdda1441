#include "combobox.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <utility>

namespace pl {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    watchEntries();
}

bool ComboBox::Measure::operator==(const Measure& other) const
{
    return iconSize == other.iconSize && policy == other.policy && minimumContentsLength == other.minimumContentsLength
        && placeholderText == other.placeholderText && editable == other.editable && frame == other.frame
        && model == other.model && root == other.root && column == other.column;
}

ComboBox::Measure ComboBox::measure() const
{
    return {iconSize(),
            sizeAdjustPolicy(),
            minimumContentsLength(),
            placeholderText(),
            isEditable(),
            hasFrame(),
            model(),
            QPersistentModelIndex(rootModelIndex()),
            modelColumn()};
}

QSize ComboBox::sizeHint() const
{
    Measure now = measure();
    if (!m_sizeHint.isValid() || !(now == m_measured)) {
        m_sizeHintFresh = m_unmeasured;
        m_unmeasured = false;
        m_sizeHint = QComboBox::sizeHint();
        m_measured = std::move(now);
    }
    return m_sizeHint;
}

QSize ComboBox::minimumSizeHint() const
{
    // QComboBox measures its minimum size once, and anew only in a new style. Where it measures it
    // as it measures the size hint (the box adjusts to its contents and asks for no least number
    // of characters), a size hint measured afresh in the same state is that measure.
    if (!m_minimumSizeHint.isValid()) {
        const bool asSizeHint =
            minimumContentsLength() == 0 && sizeAdjustPolicy() != AdjustToMinimumContentsLengthWithIcon;
        const QSize hint = sizeHint();
        m_minimumSizeHint = asSizeHint && m_sizeHintFresh ? hint : QComboBox::minimumSizeHint();
    }
    return m_minimumSizeHint;
}

void ComboBox::setModel(QAbstractItemModel* model)
{
    QComboBox::setModel(model);
    watchEntries();
    entriesChanged(rootModelIndex());
}

void ComboBox::watchEntries()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_watching))
        disconnect(connection);
    QAbstractItemModel* entries = model();
    m_watching = {
        connect(entries, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent) { entriesChanged(parent); }),
        connect(entries, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent) { entriesChanged(parent); }),
        connect(entries, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft) { entriesChanged(topLeft.parent()); }),
        connect(entries, &QAbstractItemModel::modelReset, this, [this] { entriesChanged(rootModelIndex()); }),
    };
}

void ComboBox::entriesChanged(const QModelIndex& parent)
{
    // Entries below another item are none of this box's.
    if (parent != rootModelIndex())
        return;
    // QComboBox takes new entries into its size at once when it adjusts to its contents, else at
    // its first showing (below) or never.
    m_sizeHintFresh = false;
    if (sizeAdjustPolicy() == AdjustToContents)
        sizeDropped();
}

void ComboBox::sizeDropped()
{
    m_sizeHint = QSize();
    m_unmeasured = true;
}

void ComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        sizeDropped();
    if (event->type() == QEvent::StyleChange)
        m_minimumSizeHint = QSize();
    QComboBox::changeEvent(event);
}

void ComboBox::showEvent(QShowEvent* event)
{
    // QComboBox measures again at its first showing, to take in what changed since it measured:
    // where nothing did, it would come to the same size.
    if (!m_shown && sizeAdjustPolicy() == AdjustToContentsOnFirstShow) {
        if (m_sizeHintFresh)
            m_unmeasured = true;
        else
            sizeDropped();
    }
    m_shown = true;
    QComboBox::showEvent(event);
}

} // namespace pl
