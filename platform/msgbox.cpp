#include "msgbox.h"

#include "dialogseam.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>

namespace pl {

namespace {

using SeamState = DialogSeam<MessageBoxSeam::Shown, int>;

SeamState& seam()
{
    static SeamState state;
    return state;
}

int defaultAnswer(int buttons)
{
    return buttons == vbYesNo ? vbYes : vbOK;
}

// A window manager draws the title beside the window's icon and buttons, often in bold: a box only
// as wide as its text would show its title cut short.
void makeRoomForTitle(QMessageBox& box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int buttons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + buttons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int showDialog(const QString& prompt, int style, const QString& title)
{
    // On the heap: the window that owns the box may be unloaded while the box is open (a reply
    // that lands meanwhile), and the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(title);
    box->setText(prompt);
    switch (style & 0x70) {
    case vbCritical:
        box->setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box->setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (style & 7) {
    case vbOKCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case vbYesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        break;
    default:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }
    makeRoomForTitle(*box);
    const int clicked = box->exec();
    const int answer = box ? clicked : -1;
    delete box;
    switch (answer) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return (style & 7) == vbYesNo ? vbNo : ((style & 7) == vbOKOnly ? vbOK : vbCancel);
    }
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    SeamState& s = seam();
    if (!s.enabled)
        return showDialog(prompt, style, title);
    const MessageBoxSeam::Shown box{prompt, style, title};
    s.shown.append(box);
    if (s.onShow) {
        // The callback may show boxes of its own; keep it from being re-entered.
        auto callback = std::move(s.onShow);
        callback(box);
        if (!s.onShow)
            s.onShow = std::move(callback);
    }
    return s.answers.isEmpty() ? defaultAnswer(style & 7) : s.answers.dequeue();
}

namespace MessageBoxSeam {

void enable()
{
    seam().enabled = true;
}
void disable()
{
    seam().enabled = false;
}
bool isEnabled()
{
    return seam().enabled;
}
void setNextAnswer(int answer)
{
    seam().answers.enqueue(answer);
}
void setOnShow(std::function<void(const Shown&)> callback)
{
    seam().onShow = std::move(callback);
}
const QList<Shown>& shown()
{
    return seam().shown;
}

void clear()
{
    seam().clear();
}

} // namespace MessageBoxSeam

} // namespace pl
