#include "ilImages.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <utility>

namespace {

constexpr QSize kPictureSize(16, 16);

// A 16 by 16 icon on a clear ground, drawn with smoothed edges the first time it is shown or asked
// for: the tree menu stays closed until the start window has gone, so the start draws none of
// them (the letters of the first would also load a small bold font of their own).
class DrawnIcon : public QIconEngine {
public:
    explicit DrawnIcon(std::function<void(QPainter&)> draw)
        : m_draw(std::move(draw))
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // As for the one picture it will be: never larger than asked, the shape kept.
        QSize actual = kPictureSize;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DrawnIcon(*this); }
    bool isNull() override { return false; }

private:
    const QIcon& picture()
    {
        if (m_picture.isNull()) {
            QPixmap pixmap(kPictureSize);
            pixmap.fill(Qt::transparent);
            QPainter g(&pixmap);
            g.setRenderHint(QPainter::Antialiasing);
            m_draw(g);
            g.end();
            m_picture = QIcon(pixmap);
        }
        return m_picture;
    }

    std::function<void(QPainter&)> m_draw;
    QIcon m_picture;
};

QIcon drawn(std::function<void(QPainter&)> draw)
{
    return QIcon(new DrawnIcon(std::move(draw)));
}

QIcon member()
{
    return drawn([=](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x2f, 0x6d, 0xb5));
        g.drawEllipse(QRectF(5, 1, 6, 6));
        g.drawRoundedRect(QRectF(2, 8, 12, 7), 3, 3);
    });
}

QIcon page(const QColor& colour, const QString& letter)
{
    return drawn([=](QPainter& g) {
        g.setPen(QColor(0x55, 0x55, 0x55));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(2.5, 0.5, 11, 15));
        g.setPen(Qt::NoPen);
        g.setBrush(colour);
        g.drawRect(QRectF(3, 1, 10, 5));
        g.setPen(Qt::white);
        QFont font = g.font();
        font.setPixelSize(6);
        font.setBold(true);
        g.setFont(font);
        g.drawText(QRectF(3, 1, 10, 5), Qt::AlignCenter, letter);
        g.setPen(QColor(0x99, 0x99, 0x99));
        for (int y = 8; y <= 13; y += 2)
            g.drawLine(4, y, 12, y);
    });
}

QIcon folder()
{
    return drawn([=](QPainter& g) {
        g.setPen(QColor(0xa0, 0x7a, 0x1c));
        g.setBrush(QColor(0xf4, 0xc8, 0x4a));
        QPainterPath path;
        path.moveTo(1.5, 3.5);
        path.lineTo(6.5, 3.5);
        path.lineTo(8, 5);
        path.lineTo(14.5, 5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        g.drawPath(path);
    });
}

QIcon newDocument()
{
    return drawn([=](QPainter& g) {
        g.setPen(QColor(0x55, 0x55, 0x55));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(2.5, 0.5, 10, 14));
        g.setPen(QPen(QColor(0x2e, 0x9a, 0x3c), 2));
        g.drawLine(QPointF(11, 8), QPointF(11, 15));
        g.drawLine(QPointF(7.5, 11.5), QPointF(14.5, 11.5));
    });
}

QIcon door(bool out)
{
    return drawn([=](QPainter& g) {
        g.setPen(QColor(0x55, 0x55, 0x55));
        g.setBrush(QColor(0xd9, 0xd9, 0xd9));
        g.drawRect(QRectF(1.5, 1.5, 7, 13));
        g.setPen(QPen(out ? QColor(0xc0, 0x39, 0x2b) : QColor(0x2e, 0x9a, 0x3c), 2));
        if (out) {
            g.drawLine(QPointF(6, 8), QPointF(14, 8));
            g.drawLine(QPointF(11, 5), QPointF(14, 8));
            g.drawLine(QPointF(11, 11), QPointF(14, 8));
        } else {
            g.drawLine(QPointF(15, 8), QPointF(7, 8));
            g.drawLine(QPointF(10, 5), QPointF(7, 8));
            g.drawLine(QPointF(10, 11), QPointF(7, 8));
        }
    });
}

} // namespace

QList<QIcon> loadTreeImages()
{
    return {
        member(),
        page(QColor(0x2f, 0x6d, 0xb5), QStringLiteral("PR")),
        page(QColor(0x8e, 0x44, 0xad), QStringLiteral("AB")),
        page(QColor(0xd3, 0x54, 0x00), QStringLiteral("CA")),
        folder(),
        newDocument(),
        door(false),
        door(true),
    };
}
