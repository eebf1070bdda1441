#include "frmSplash.h"

#include "ui_frmSplash.h"

#include "platform/controlevents.h"
#include "services/session.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

QPixmap splashPicture(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter g(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
    gradient.setColorAt(1, QColor(0x3b, 0x7d, 0xc4));
    g.fillRect(pixmap.rect(), gradient);
    g.setPen(Qt::white);
    QFont font = g.font();
    font.setPixelSize(56);
    font.setBold(true);
    g.setFont(font);
    g.drawText(QRect(0, 40, size.width(), 90), Qt::AlignCenter, QStringLiteral("PELMOR"));
    font.setPixelSize(16);
    font.setBold(false);
    g.setFont(font);
    g.drawText(QRect(0, 130, size.width(), 30), Qt::AlignCenter,
               QStringLiteral("Press releases, articles and classified ads"));
    return pixmap;
}

} // namespace

frmSplash::frmSplash()
    : UiForm(Kind::Dialog)
{
}

void frmSplash::controlsCreated(QWidget* w)
{
    w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    w->setFixedSize(w->size());
    ui->picSplash->setPixmap(splashPicture(ui->picSplash->size()));
    // A double-click on the picture is the window's own; one on the label is not.
    ui->picSplash->setAttribute(Qt::WA_TransparentForMouseEvents);
    pl::onEvent(ui->Status, QEvent::MouseButtonDblClick, [](QEvent*) { return true; });
    pl::onDblClick(w, [this] { Form_DblClick(); });

    Starter = pl::timerControl(w, QStringLiteral("Starter"), 500);
    connect(Starter, &QTimer::timeout, this, &frmSplash::Starter_Timer);
    Starter->start();
}

void frmSplash::Form_Load()
{
    mintStage = 1;
}

void frmSplash::Form_Activate()
{
    ui->Status->setText(QStringLiteral("Starting program..."));
}

void frmSplash::Starter_Timer()
{
    static const char* const kStages[] = {
        "Starting program...",       "Allocating memory space...",
        "Preparing file formats...", "Checking network devices and internet connection...",
        "Activating GI...",
    };
    if (mintStage >= 1 && mintStage <= 5) {
        const QString text = QString::fromLatin1(kStages[mintStage - 1]);
        ui->Status->setText(text);
        if (mintStage == 1)
            setStatus(text);
        // A double-click while the text was painted may have closed the splash.
        if (!pl::YieldGuard(*this).yield().loaded())
            return;
        ++mintStage;
    } else if (mintStage == 6) {
        Session::instance().reportSplashEnded();
        setStatus(QStringLiteral("Ready"));
        Unload();
    }
}

void frmSplash::Form_DblClick()
{
    Starter->stop();
    Session::instance().reportSplashEnded();
    if (pl::YieldGuard(*this).yield().there())
        Unload();
}
