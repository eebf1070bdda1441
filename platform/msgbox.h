#pragma once

#include "dialogseam.h"

#include <QString>

namespace pl {

// A message box's style is its buttons plus its icon, added together as on the original platform.
enum MsgBoxButtons : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
};

enum MsgBoxIcon : int {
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

struct ShownMessageBox {
    QString prompt;
    int style;
    QString title;
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
};

// Test seam: while enabled no box is shown; each box is recorded and answered from the queue of
// next answers, or with its default button (OK, Yes) when the queue is empty.
class MessageBoxSeam : public DialogSeam<ShownMessageBox, int> {
public:
    static void setNextAnswer(int answer) { state().answers.enqueue(answer); }

private:
    friend int MsgBox(const QString& prompt, int style, const QString& title);
};

} // namespace pl
