#pragma once

#include <QComboBox>
#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>

namespace pl {

// A combo box that measures its entries for its size once. QComboBox measures every entry for its
// size hint, again at its first showing and once more for its minimum size: three times the 240
// country names before the start window shows. This box keeps what QComboBox measured for as long
// as QComboBox itself would come to the same sizes, and takes the minimum size, where QComboBox
// measures it as the size hint, from the size hint just measured. Its sizes are a QComboBox's.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a QComboBox's size depends on besides its entries, its font and its style.
    struct Measure {
        QSize iconSize;
        SizeAdjustPolicy policy = AdjustToContentsOnFirstShow;
        int minimumContentsLength = 0;
        QString placeholderText;
        bool editable = false;
        bool frame = true;
        QPointer<QAbstractItemModel> model;
        QPersistentModelIndex root;
        int column = 0;
        bool operator==(const Measure& other) const;
    };
    Measure measure() const;
    void watchEntries();
    void entriesChanged(const QModelIndex& parent);
    // QComboBox's size hint as it stands: it has dropped what it measured (a new font or style,
    // its first showing, new entries when it adjusts to its contents).
    void sizeDropped();

    QList<QMetaObject::Connection> m_watching;
    mutable Measure m_measured;
    mutable QSize m_sizeHint;
    mutable QSize m_minimumSizeHint;
    // QComboBox holds no measure of its own: the next it gives is measured afresh.
    mutable bool m_unmeasured = true;
    // m_sizeHint was measured afresh and nothing it depends on has changed since.
    mutable bool m_sizeHintFresh = false;
    bool m_shown = false;
};

} // namespace pl
