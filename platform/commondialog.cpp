#include "commondialog.h"

#include "form.h"
#include "runtimeerror.h"

#include <QFileDialog>
#include <QRegularExpression>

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
