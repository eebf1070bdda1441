#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace pl {

// Buttons and icon of a message box, added together as on the original platform.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbYes = 6,
    vbNo = 7,
};

// Every message box of the program goes through here. Returns the button chosen; closing the
// box counts as Cancel (or No) where there is one.
int MsgBox(const QString& prompt, int style, const QString& title);

// Test seam: while enabled no dialog is shown; each box is recorded and answered from the
// queue of next answers, or with its default button (OK, Yes) when the queue is empty.
namespace MessageBoxSeam {

struct Shown {
    QString prompt;
    int style;
    QString title;
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
};

void enable();
void disable();
bool isEnabled();
void setNextAnswer(int answer);
// Runs while the box is "open", before the answer is given (to act as the member would meanwhile).
void setOnShow(std::function<void(const Shown&)> callback);
const QList<Shown>& shown();
void clear();

} // namespace MessageBoxSeam

} // namespace pl
