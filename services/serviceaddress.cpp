#include "serviceaddress.h"

#include <QByteArray>

namespace {
QString& baseOverride()
{
    static QString base;
    return base;
}
} // namespace

QString serviceBase()
{
    return baseOverride().isEmpty() ? QStringLiteral(PELMOR_SERVICE_BASE) : baseOverride();
}

void setServiceBaseForTesting(const QString& base)
{
    baseOverride() = base;
}

QString encodeQueryValue(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}
