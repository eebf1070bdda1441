#include "modRegistry.h"

#include "modPelmor.h"
#include "platform/msgbox.h"
#include "platform/runtimeerror.h"
#include "session.h"

#include <QByteArray>
#include <cstring>
#include <limits>

using namespace pl::reg;

QString gstrRegistryRoot;

namespace {

constexpr DWORD kAccess = 0x3F;
const int errTypeMismatch = 13;

void reportRegistryError(const pl::RuntimeError& error, const char* procedure)
{
    pl::MsgBox(QStringLiteral("Error: ") + QString::number(error.number()) + QStringLiteral(". ") + error.description(),
               pl::MsgBoxButtons::OkOnly, pl::MsgBoxIcon::None, QString::fromLatin1(procedure));
}

QString utf16leToText(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QByteArray textToUtf16le(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    return bytes;
}

qint32 toLong(const QVariant& value)
{
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        pl::raise(errTypeMismatch, QStringLiteral("Type mismatch"));
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        pl::raise(pl::errOverflow);
    return qint32(number);
}

} // namespace

void RegistryLoadSettings()
{
    gstrRegistryRoot = QStringLiteral("Software\\TRUVO\\romleP\\");
    const QVariant member =
        RegistryGetKeyValue(HKEY_LOCAL_MACHINE, gstrRegistryRoot + QStringLiteral("Setup"), QStringLiteral("Member"));
    if (!member.isValid()) {
        // First start on this machine: the id read now stays empty for this run.
        RegistryCreateNewKey(HKEY_LOCAL_MACHINE, gstrRegistryRoot);
        RegistryCreateNewKey(HKEY_LOCAL_MACHINE, gstrRegistryRoot + QStringLiteral("Setup"));
        RegistrySetKeyValue(HKEY_LOCAL_MACHINE, gstrRegistryRoot + QStringLiteral("Setup"), QStringLiteral("Member"),
                            QStringLiteral("None"), REG_BINARY);
        return;
    }
    const QString text =
        member.typeId() == QMetaType::QByteArray ? utf16leToText(member.toByteArray()) : member.toString();
    Session::instance().setMemberID(Trim(text));
}

void RegistryCreateNewKey(HKEY hKey, const QString& strKey)
{
    try {
        HKEY result = 0;
        DWORD disposition = 0;
        if (RegCreateKeyExA(hKey, strKey.toLatin1(), 0, REG_OPTION_NON_VOLATILE, kAccess, &result, &disposition)
            == ERROR_SUCCESS)
            RegCloseKey(result);
    } catch (const pl::RuntimeError& error) {
        reportRegistryError(error, "RegistryCreateNewKey");
    }
}

QVariant RegistryGetKeyValue(HKEY hKey, const QString& strKeyName, const QString& strValueName)
{
    QVariant result;
    try {
        HKEY key = 0;
        if (RegOpenKeyExA(hKey, strKeyName.toLatin1(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return result;
        const QByteArray name = strValueName.toLatin1();
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key, name, &type, nullptr, &size) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return result;
        }
        switch (type) {
        case REG_SZ:
            if (size > 0) {
                QByteArray buffer(qsizetype(size), '\0');
                if (RegQueryValueExA(key, name, &type, buffer.data(), &size) == ERROR_SUCCESS) {
                    const qsizetype nul = buffer.indexOf('\0');
                    result = QString::fromLatin1(nul < 0 ? buffer : buffer.left(nul));
                }
            } else {
                result = QString();
            }
            break;
        case REG_BINARY:
            if (size > 0) {
                QByteArray buffer(qsizetype(size), '\0');
                if (RegQueryValueExA(key, name, &type, buffer.data(), &size) == ERROR_SUCCESS)
                    result = buffer;
            } else {
                result = QByteArray();
            }
            break;
        case REG_DWORD: {
            qint32 number = 0;
            DWORD numberSize = sizeof number;
            if (RegQueryValueExA(key, name, &type, &number, &numberSize) == ERROR_SUCCESS)
                result = number;
            break;
        }
        default:
            break;
        }
        RegCloseKey(key);
    } catch (const pl::RuntimeError& error) {
        reportRegistryError(error, "RegistryGetKeyValue");
        return QVariant();
    }
    return result;
}

void RegistrySetKeyValue(HKEY hKey, const QString& strKeyName, const QString& strValueName, const QVariant& vValue,
                         long lType)
{
    HKEY key = 0;
    try {
        DWORD disposition = 0;
        RegCreateKeyExA(hKey, strKeyName.toLatin1(), 0, REG_OPTION_NON_VOLATILE, kAccess, &key, &disposition);
        const QByteArray name = strValueName.toLatin1();
        switch (lType) {
        case REG_SZ: {
            QByteArray text = vValue.toString().toLatin1();
            text.append('\0');
            RegSetValueExA(key, name, 0, REG_SZ, text.constData(), DWORD(text.size()));
            break;
        }
        case REG_BINARY: {
            const QByteArray bytes =
                vValue.typeId() == QMetaType::QByteArray ? vValue.toByteArray() : textToUtf16le(vValue.toString());
            RegSetValueExA(key, name, 0, REG_BINARY, bytes.constData(), DWORD(bytes.size()));
            break;
        }
        case REG_DWORD: {
            const qint32 number = toLong(vValue);
            RegSetValueExA(key, name, 0, REG_DWORD, &number, sizeof number);
            break;
        }
        default:
            break;
        }
    } catch (const pl::RuntimeError& error) {
        reportRegistryError(error, "RegistrySetKeyValue");
    }
    RegCloseKey(key);
}
