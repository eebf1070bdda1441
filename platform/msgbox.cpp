#include "msgbox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>

namespace pl {

namespace {

// What each set of buttons shows, which button Esc presses, what a box closed or gone while open
// answers, and what the test seam answers when no answer is queued.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
    MsgBoxResult closed;
    MsgBoxResult byDefault;
};

ButtonSet buttonSet(MsgBoxButtons buttons)
{
    switch (buttons) {
    case MsgBoxButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, MsgBoxResult::Cancel, MsgBoxResult::Ok};
    case MsgBoxButtons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, MsgBoxResult::No, MsgBoxResult::Yes};
    case MsgBoxButtons::OkOnly:
        break;
    }
    return {QMessageBox::Ok, QMessageBox::NoButton, MsgBoxResult::Ok, MsgBoxResult::Ok};
}

QMessageBox::Icon iconOf(MsgBoxIcon icon)
{
    switch (icon) {
    case MsgBoxIcon::Critical:
        return QMessageBox::Critical;
    case MsgBoxIcon::Question:
        return QMessageBox::Question;
    case MsgBoxIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxIcon::Information:
        return QMessageBox::Information;
    case MsgBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer for the button clicked; anything else is the box closed or gone.
MsgBoxResult answerOf(int clicked, const ButtonSet& set)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return MsgBoxResult::Ok;
    case QMessageBox::Yes:
        return MsgBoxResult::Yes;
    case QMessageBox::No:
        return MsgBoxResult::No;
    default:
        return set.closed;
    }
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

MsgBoxResult showDialog(const QString& prompt, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title)
{
    // On the heap: the window that owns the box may be unloaded while the box is open (a reply
    // that lands meanwhile), and the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(title);
    box->setText(prompt);
    box->setIcon(iconOf(icon));
    const ButtonSet set = buttonSet(buttons);
    box->setStandardButtons(set.buttons);
    box->setEscapeButton(set.escape);
    makeRoomForTitle(*box);
    const int clicked = box->exec();
    const int answer = box ? clicked : -1;
    delete box;
    return answerOf(answer, set);
}

} // namespace

MsgBoxResult MsgBox(const QString& prompt, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title)
{
    if (!MessageBoxSeam::isEnabled())
        return showDialog(prompt, buttons, icon, title);
    return MessageBoxSeam::answer({prompt, buttons, icon, title}).value_or(buttonSet(buttons).byDefault);
}

} // namespace pl
