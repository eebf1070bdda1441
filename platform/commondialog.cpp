#include "commondialog.h"

#include "form.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

#include <climits>

namespace pl {

QStringList qtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts.at(i);
        text.remove(trailingPatterns);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result.append(text + QStringLiteral(" (") + patterns.simplified() + QStringLiteral(")"));
    }
    return result;
}

QString proposedFileName(const QString& text, const QString& extension)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            name += QLatin1Char('\'');
        else if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            name += QLatin1Char('_');
        else
            name += c;
    }
    if (name.startsWith(QLatin1Char('~')))
        name[0] = QLatin1Char('_');
    // Cut between two characters where the name in the file system's bytes (UTF-8) would pass
    // the longest a file name may be.
    qsizetype room = NAME_MAX - QFile::encodeName(extension).size();
    qsizetype kept = 0;
    while (kept < name.size()) {
        const char16_t unit = name.at(kept).unicode();
        const bool pair = QChar::isHighSurrogate(unit) && kept + 1 < name.size() && name.at(kept + 1).isLowSurrogate();
        const qsizetype bytes = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes > room)
            break;
        room -= bytes;
        kept += pair ? 2 : 1;
    }
    name.truncate(kept);
    return name + extension;
}

namespace {

// Every column of the file list whole: the size, type and date take the width of what they show,
// the name the rest, in a dialog opened wide enough for a name beside them.
void showColumnsWhole(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    const QFontMetrics metrics(dialog.font());
    QSize size(metrics.horizontalAdvance(QLatin1Char('x')) * 120, metrics.lineSpacing() * 26);
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    dialog.resize(size.expandedTo(dialog.sizeHint()));
}

// The dialog itself, answered by the member.
std::optional<QString> showDialog(const FileDialogOptions& options, bool save)
{
    QFileDialog dialog(Forms::mainWindow(), options.title, options.folder);
    showColumnsWhole(dialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    const QStringList filters = qtNameFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::max(options.filterIndex, 1) - 1, filters.first()));
    }
    if (!options.proposedName.isEmpty())
        dialog.selectFile(options.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> ShowOpen(const FileDialogOptions& options)
{
    if (CommonDialogSeam::isEnabled())
        return CommonDialogSeam::answer({options, false}).value_or(std::nullopt); // nothing queued: a cancel
    return showDialog(options, false);
}

std::optional<QString> ShowSave(const FileDialogOptions& options)
{
    if (CommonDialogSeam::isEnabled())
        return CommonDialogSeam::answer({options, true}).value_or(std::nullopt);
    return showDialog(options, true);
}

} // namespace pl
