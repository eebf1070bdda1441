#include "apppath.h"

#include <QCoreApplication>

namespace pl {

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString AppPath()
{
    return overridePath().isEmpty() ? QCoreApplication::applicationDirPath() : overridePath();
}

void setAppPath(const QString& path)
{
    overridePath() = path;
}

} // namespace pl
