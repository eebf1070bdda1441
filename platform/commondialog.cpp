#include "commondialog.h"

#include "form.h"
#include "runtimeerror.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>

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

void CommonDialog::ShowOpen()
{
    show(false);
}

void CommonDialog::ShowSave()
{
    show(true);
}

void CommonDialog::show(bool save)
{
    std::optional<QString> chosen;
    if (CommonDialogSeam::isEnabled()) {
        const ShownFileDialog shown{save, InitDir, DialogTitle, Filter, FilterIndex, Flags, CancelError, FileName};
        chosen = CommonDialogSeam::answer(shown).value_or(std::nullopt); // nothing queued: a cancel
    } else {
        QFileDialog dialog(Forms::mainWindow(), DialogTitle, InitDir);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save)
            dialog.setFileMode(QFileDialog::AnyFile);
        else
            dialog.setFileMode((Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & cdlOFNOverwritePrompt));
        const QStringList filters = qtNameFilters(Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.value(std::max(FilterIndex, 1) - 1, filters.first()));
        }
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (!chosen) {
        if (CancelError)
            raise(errCancel);
        return;
    }
    FileName = *chosen;
}

} // namespace pl
