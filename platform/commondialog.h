#pragma once

#include "dialogseam.h"

#include <QString>
#include <optional>

namespace pl {

// Flags of the open and save dialogs, with the values of the original control.
enum CommonDialogFlags : long {
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNExplorer = 0x80000,
    cdlOFNLongNames = 0x200000,
};

// The open and save file dialogs of one window. The properties stay set between showings, so
// FileName is shared by every dialog the window shows through it.
class CommonDialog {
public:
    QString InitDir;
    QString DialogTitle;
    // "text|pattern|text|pattern", patterns separated by ";".
    QString Filter;
    int FilterIndex = 0;
    long Flags = 0;
    bool CancelError = false;
    // The path chosen, or the name proposed before showing.
    QString FileName;

    // Both return once the member has chosen or cancelled. A Cancel raises error 32755 when
    // CancelError is set, and otherwise leaves FileName as it was.
    void ShowOpen();
    void ShowSave();

private:
    void show(bool save);
};

// Qt's name filters for a filter in the original's form.
QStringList qtNameFilters(const QString& filter);

// The name a save dialog proposes for a text (a document's title) and an extension: one that a
// file can carry and that the dialog reads back as the one name it shows. A double quote (the
// dialog reads quoted names as a list of names) becomes an apostrophe; a slash, a control
// character and a leading tilde (the dialog's way to a home folder) become "_"; a text longer than
// a file name may be is cut, the extension kept whole.
QString proposedFileName(const QString& text, const QString& extension);

struct ShownFileDialog {
    bool save;
    QString initDir;
    QString title;
    QString filter;
    int filterIndex;
    long flags;
    bool cancelError;
    QString fileName; // the name proposed
};

// Test seam: while enabled no dialog is shown; each showing is recorded and answered from the
// queue of next answers (a path, or a cancel), or cancelled when the queue is empty.
class CommonDialogSeam : public DialogSeam<ShownFileDialog, std::optional<QString>> {
public:
    static void setNextPath(const QString& path) { state().answers.enqueue(path); }
    static void setNextCancel() { state().answers.enqueue(std::nullopt); }
    // Answers still queued.
    static int pending() { return int(state().answers.size()); }

private:
    friend class CommonDialog;
};

} // namespace pl
