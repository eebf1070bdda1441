#include "commondialog.h"

#include "dialogseam.h"
#include "form.h"
#include "runtimeerror.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <optional>

namespace pl {

namespace {

using SeamState = DialogSeam<CommonDialogSeam::Shown, std::optional<QString>>;

SeamState& seam()
{
    static SeamState s;
    return s;
}

} // namespace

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
    if (seam().enabled) {
        const CommonDialogSeam::Shown shown{save,        InitDir, DialogTitle, Filter,
                                            FilterIndex, Flags,   CancelError, FileName};
        seam().shown.append(shown);
        if (seam().onShow)
            seam().onShow(shown);
        if (!seam().answers.isEmpty())
            chosen = seam().answers.dequeue();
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

namespace CommonDialogSeam {

void enable()
{
    seam().enabled = true;
}
void disable()
{
    seam().enabled = false;
}
bool isEnabled()
{
    return seam().enabled;
}
void setNextPath(const QString& path)
{
    seam().answers.enqueue(path);
}
void setNextCancel()
{
    seam().answers.enqueue(std::nullopt);
}
void setOnShow(std::function<void(const Shown&)> callback)
{
    seam().onShow = std::move(callback);
}
const QList<Shown>& shown()
{
    return seam().shown;
}
int pending()
{
    return int(seam().answers.size());
}

void clear()
{
    seam().clear();
}

} // namespace CommonDialogSeam

} // namespace pl
