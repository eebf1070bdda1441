#include "modPelmor.h"

#include "platform/apppath.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/runtimeerror.h"

#include <QComboBox>

QString gstrAppTitle;

QString gstrFTPHost;
QString gstrFTPUser;
QString gstrFTPPassword;

bool IsFormLoaded(const pl::Form& frm)
{
    for (const pl::Form* form : pl::Forms::loaded())
        if (form->Name() == frm.Name())
            return true;
    return false;
}

int GetComboIndex(const QComboBox* cbo, const QString& strText)
{
    for (int i = 0; i < cbo->count(); ++i)
        if (cbo->itemText(i) == strText)
            return i;
    return -1;
}

QString GetFileName(const QString& strPath, bool bNoExtension)
{
    QString name = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (bNoExtension) {
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
    }
    return name;
}

void inform(const QString& text)
{
    pl::MsgBox(text, pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Information, gstrAppTitle);
}

void showErrorReport(const pl::RuntimeError& error, const QString& procedure)
{
    pl::MsgBox(pl::errorReportText(error, procedure), pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::Critical,
               gstrAppTitle);
}

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString filesFolder()
{
    return pl::AppPath() + QStringLiteral("/Files/");
}
