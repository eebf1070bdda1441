#include "msgbox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>
#include <iterator>

namespace pl {

namespace {

// What each set of buttons shows, which button Esc presses, what a box closed or gone while open
// answers, and what the test seam answers when no answer is queued.
struct ButtonSet {
    int style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
    int closed;
    int byDefault;
};

const ButtonSet kButtonSets[] = {
    {vbOKOnly, QMessageBox::Ok, QMessageBox::NoButton, vbOK, vbOK},
    {vbOKCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, vbCancel, vbOK},
    {vbYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, vbNo, vbYes},
};

// A style with buttons we do not know shows OK alone.
const ButtonSet& buttonSet(int style)
{
    const auto found = std::find_if(std::begin(kButtonSets), std::end(kButtonSets),
                                    [style](const ButtonSet& set) { return set.style == (style & 7); });
    return found == std::end(kButtonSets) ? kButtonSets[0] : *found;
}

QMessageBox::Icon iconOf(int style)
{
    static const QHash<int, QMessageBox::Icon> icons = {
        {vbCritical, QMessageBox::Critical},
        {vbQuestion, QMessageBox::Question},
        {vbExclamation, QMessageBox::Warning},
        {vbInformation, QMessageBox::Information},
    };
    return icons.value(style & 0x70, QMessageBox::NoIcon);
}

// The answer for the button clicked; anything else is the box closed or gone.
int answerOf(int clicked, const ButtonSet& set)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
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

int showDialog(const QString& prompt, int style, const QString& title)
{
    // On the heap: the window that owns the box may be unloaded while the box is open (a reply
    // that lands meanwhile), and the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(title);
    box->setText(prompt);
    box->setIcon(iconOf(style));
    const ButtonSet& set = buttonSet(style);
    box->setStandardButtons(set.buttons);
    box->setEscapeButton(set.escape);
    makeRoomForTitle(*box);
    const int clicked = box->exec();
    const int answer = box ? clicked : -1;
    delete box;
    return answerOf(answer, set);
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    if (!MessageBoxSeam::isEnabled())
        return showDialog(prompt, style, title);
    return MessageBoxSeam::answer({prompt, style, title}).value_or(buttonSet(style).byDefault);
}

} // namespace pl
