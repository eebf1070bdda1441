#include "serviceaddress.h"

#include <QByteArray>

namespace {
QString& baseOverride()
{
    static QString base;
    return base;
}
} // namespace

QString ServiceBase()
{
    return baseOverride().isEmpty() ? QStringLiteral(PELMOR_SERVICE_BASE) : baseOverride();
}

void setServiceBaseForTesting(const QString& base)
{
    baseOverride() = base;
}

QString EncodeQueryValue(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}
