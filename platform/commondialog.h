#pragma once

#include "dialogseam.h"

#include <QString>
#include <optional>

namespace pl {

// What an open or a save dialog shows and lets the member choose.
struct FileDialogOptions {
    QString title;
    // The folder shown first.
    QString folder;
    // "text|pattern|text|pattern", patterns separated by ";".
    QString filter;
    // The filter chosen first, counted from 1.
    int filterIndex = 1;
    // The file chosen first: a name, or a path.
    QString proposedName;
    // Only an existing file can be chosen.
    bool fileMustExist = false;
    // Choosing an existing file asks first whether to replace it.
    bool overwritePrompt = false;
};

// Both return once the member has chosen or cancelled: the path chosen, or nothing for a Cancel.
std::optional<QString> ShowOpen(const FileDialogOptions& options);
std::optional<QString> ShowSave(const FileDialogOptions& options);

// Qt's name filters for a filter in the original's form.
QStringList qtNameFilters(const QString& filter);

// The name a save dialog proposes for a text (a document's title) and an extension: one that a
// file can carry and that the dialog reads back as the one name it shows. A double quote (the
// dialog reads quoted names as a list of names) becomes an apostrophe; a slash, a control
// character and a leading tilde (the dialog's way to a home folder) become "_"; a text longer than
// a file name may be is cut, the extension kept whole.
QString proposedFileName(const QString& text, const QString& extension);

struct ShownFileDialog : FileDialogOptions {
    bool save;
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
    friend std::optional<QString> ShowOpen(const FileDialogOptions& options);
    friend std::optional<QString> ShowSave(const FileDialogOptions& options);
};

} // namespace pl
