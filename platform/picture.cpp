#include "picture.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>

namespace pl {

QPixmap LoadPicture(const QString& path)
{
    // Only a regular file is read: a named pipe would keep the reader waiting.
    QFile file(path);
    switch (openRegularFile(file)) {
    case OpenResult::Opened:
        break;
    case OpenResult::Missing:
    case OpenResult::NotRegular:
        raise(errFileNotFound);
    case OpenResult::Refused:
        raise(errPermissionDenied);
    }
    // The reader still takes the file's name for a hint of its format.
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull())
        raise(errInvalidPicture);
    return QPixmap::fromImage(image);
}

namespace {

constexpr char kFitName[] = "pl_fittedPicture";

// Keeps a box's picture as loaded and shows it scaled into the box, proportions kept, at every
// size the box takes.
class FittedPicture : public QObject {
public:
    explicit FittedPicture(QLabel* box)
        : QObject(box)
        , m_box(box)
    {
        setObjectName(QLatin1String(kFitName));
        box->installEventFilter(this);
    }

    static FittedPicture* of(const QLabel* box)
    {
        return static_cast<FittedPicture*>(
            box->findChild<QObject*>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly));
    }

    const QPixmap& picture() const { return m_picture; }

    void show(const QPixmap& picture)
    {
        m_picture = picture;
        fit();
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::Resize)
            fit();
        return false;
    }

    void fit()
    {
        const QSize room = m_box->contentsRect().size();
        if (m_picture.isNull() || room.isEmpty()) {
            m_box->setPixmap(m_picture);
            return;
        }
        const qreal ratio = m_box->devicePixelRatioF();
        // A picture far longer than wide still shows as a line of one pixel.
        const QSize size = m_picture.size().scaled(room * ratio, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        QPixmap shown = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        m_box->setPixmap(shown);
    }

    QLabel* m_box;
    QPixmap m_picture;
};

} // namespace

void setPicture(QLabel* box, const QPixmap& picture)
{
    FittedPicture* fitted = FittedPicture::of(box);
    if (!fitted)
        fitted = new FittedPicture(box);
    box->setScaledContents(false);
    box->setAlignment(Qt::AlignCenter);
    fitted->show(picture);
}

void clearPicture(QLabel* box)
{
    if (FittedPicture* fitted = FittedPicture::of(box))
        fitted->show(QPixmap());
    box->setPixmap(QPixmap());
}

QPixmap pictureOf(const QLabel* box)
{
    const FittedPicture* fitted = FittedPicture::of(box);
    return fitted ? fitted->picture() : box->pixmap();
}

bool hasPicture(const QLabel* box)
{
    return !pictureOf(box).isNull();
}

} // namespace pl
