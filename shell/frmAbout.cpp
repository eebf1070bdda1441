#include "frmAbout.h"

#include "services/modPelmor.h"
#include "ui_frmAbout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

// The box's picture, painted rather than shipped.
QPixmap aboutArtwork(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1, QColor(0x7f, 0xb2, 0xe5));
    painter.fillRect(picture.rect(), sky);

    // Pages fanning out from the desk: what the program sends into the world.
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.5));
    for (int i = 0; i < 4; ++i) {
        painter.save();
        painter.translate(size.width() * 0.78, size.height() * 0.62);
        painter.rotate(-24 + i * 14);
        painter.setBrush(QColor(255, 255, 255, 200 + i * 15));
        painter.drawRect(QRectF(-28, -70, 56, 74));
        for (int line = 0; line < 4; ++line)
            painter.drawLine(QPointF(-18, -58 + line * 12), QPointF(18, -58 + line * 12));
        painter.restore();
    }

    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(24, 24, size.width() - 48, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PELMOR"));
    QFont small = painter.font();
    small.setPointSize(10);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(26, 84, size.width() - 52, 24), Qt::AlignLeft | Qt::AlignVCenter, gstrAppTitle);
    return picture;
}

} // namespace

frmAbout::frmAbout()
    : UiForm(Kind::Dialog)
{
}

void frmAbout::controlsCreated(QWidget*)
{
    ui->imgArtwork->setPixmap(aboutArtwork(ui->imgArtwork->minimumSize()));
    connect(ui->OK, &QPushButton::clicked, this, &frmAbout::OK_Click);
}

void frmAbout::OK_Click()
{
    Unload();
}
