#pragma once

#include "dialogseam.h"

#include <QString>

namespace pl {

enum class MsgBoxButtons { OkOnly, OkCancel, YesNo };

enum class MsgBoxIcon { None, Critical, Question, Exclamation, Information };

enum class MsgBoxResult { Ok, Cancel, Yes, No };

// Every message box of the program goes through here. Returns the button chosen; closing the
// box counts as Cancel (or No) where there is one.
MsgBoxResult MsgBox(const QString& prompt, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title);

struct ShownMessageBox {
    QString prompt;
    MsgBoxButtons buttons;
    MsgBoxIcon icon;
    QString title;
};

// Test seam: while enabled no box is shown; each box is recorded and answered from the queue of
// next answers, or with its default button (OK, Yes) when the queue is empty.
class MessageBoxSeam : public DialogSeam<ShownMessageBox, MsgBoxResult> {
public:
    static void setNextAnswer(MsgBoxResult answer) { state().answers.enqueue(answer); }

private:
    friend MsgBoxResult MsgBox(const QString& prompt, MsgBoxButtons buttons, MsgBoxIcon icon, const QString& title);
};

} // namespace pl
