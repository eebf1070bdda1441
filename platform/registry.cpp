#include "registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <cstring>
#include <memory>

namespace pl::reg {

// Layout of the INI file: the top-level entry "Keys" lists every key that exists; each key's
// values live in the group of its path ("/" between its parts), one entry a value, holding the
// type's name and the data. Text is kept as text, bytes and unknown types in hexadecimal.
namespace {

const QString kKeysEntry = QStringLiteral("Keys");

struct State {
    QString path;
    bool readOnly = false;
    QHash<HKEY, QString> open; // handle -> key path
    HKEY nextHandle = 0x100;
};

State& state()
{
    static State s;
    return s;
}

QString normalise(const QByteArray& subKey)
{
    QString path = QString::fromLatin1(subKey);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

std::unique_ptr<QSettings> openStore()
{
    const QString file = storePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError) {
        // Never write over a store we cannot read: keep it aside and start a new one.
        settings.reset();
        const QString aside = file + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        QFile::rename(file, aside);
        settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    settings->setAtomicSyncRequired(true);
    return settings;
}

QStringList existingKeys(QSettings& s)
{
    return s.value(kKeysEntry).toStringList();
}

// The stored spelling of a key, found without regard to letter case as the registry does.
QString findKey(QSettings& s, const QString& path)
{
    for (const QString& key : existingKeys(s))
        if (key.compare(path, Qt::CaseInsensitive) == 0)
            return key;
    return {};
}

QString rootPath(HKEY hKey)
{
    if (hKey == HKEY_LOCAL_MACHINE)
        return QStringLiteral("");
    const auto it = state().open.constFind(hKey);
    return it == state().open.constEnd() ? QString() : it.value();
}

bool validRoot(HKEY hKey)
{
    return hKey == HKEY_LOCAL_MACHINE || state().open.contains(hKey);
}

QString join(const QString& root, const QString& sub)
{
    if (root.isEmpty())
        return sub;
    if (sub.isEmpty())
        return root;
    return root + QLatin1Char('/') + sub;
}

HKEY newHandle(const QString& path)
{
    const HKEY handle = state().nextHandle++;
    state().open.insert(handle, path);
    return handle;
}

QString typeName(DWORD type)
{
    switch (type) {
    case REG_SZ: return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ: return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY: return QStringLiteral("REG_BINARY");
    case REG_DWORD: return QStringLiteral("REG_DWORD");
    case REG_MULTI_SZ: return QStringLiteral("REG_MULTI_SZ");
    default: return QStringLiteral("REG_%1").arg(type);
    }
}

bool parseType(const QString& name, DWORD* type)
{
    if (!name.startsWith(QLatin1String("REG_")))
        return false;
    static const QHash<QString, DWORD> known = {
        {QStringLiteral("REG_SZ"), REG_SZ},           {QStringLiteral("REG_EXPAND_SZ"), REG_EXPAND_SZ},
        {QStringLiteral("REG_BINARY"), REG_BINARY},   {QStringLiteral("REG_DWORD"), REG_DWORD},
        {QStringLiteral("REG_MULTI_SZ"), REG_MULTI_SZ},
    };
    const auto it = known.constFind(name);
    if (it != known.constEnd()) {
        *type = it.value();
        return true;
    }
    bool ok = false;
    *type = name.mid(4).toUInt(&ok);
    return ok;
}

// A stored value as the system hands it out: its type and its bytes.
bool readValue(QSettings& s, const QString& key, const QByteArray& name, DWORD* type, QByteArray* bytes)
{
    const QVariant stored = s.value(key + QLatin1Char('/') + QString::fromLatin1(name));
    const QStringList parts = stored.toStringList();
    if (parts.size() != 2 || !parseType(parts.at(0), type))
        return false;
    const QString& data = parts.at(1);
    switch (*type) {
    case REG_SZ:
        *bytes = data.toLatin1();
        bytes->append('\0');
        return true;
    case REG_DWORD: {
        bool ok = false;
        const quint32 number = data.toUInt(&ok);
        if (!ok)
            return false;
        bytes->resize(4);
        std::memcpy(bytes->data(), &number, 4);
        return true;
    }
    default:
        *bytes = QByteArray::fromHex(data.toLatin1());
        return true;
    }
}

QString encodeData(DWORD type, const QByteArray& bytes)
{
    switch (type) {
    case REG_SZ: {
        const int nul = bytes.indexOf('\0');
        return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    }
    case REG_DWORD: {
        quint32 number = 0;
        std::memcpy(&number, bytes.constData(), qMin<qsizetype>(4, bytes.size()));
        return QString::number(number);
    }
    default:
        return QString::fromLatin1(bytes.toHex());
    }
}

bool commit(QSettings& s)
{
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

QString storePath()
{
    State& s = state();
    if (s.path.isEmpty())
        s.path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/Pelmor/HKEY_LOCAL_MACHINE.ini");
    return s.path;
}

void setStorePath(const QString& path)
{
    state().path = path;
    state().open.clear();
}

void setReadOnlyForTesting(bool readOnly)
{
    state().readOnly = readOnly;
}

LONG RegCreateKeyExA(HKEY hKey, const QByteArray& subKey, DWORD, DWORD, DWORD, HKEY* result, DWORD* disposition)
{
    if (!validRoot(hKey))
        return ERROR_INVALID_HANDLE;
    const QString path = join(rootPath(hKey), normalise(subKey));
    if (path.isEmpty())
        return ERROR_ACCESS_DENIED;
    auto s = openStore();
    QString found = findKey(*s, path);
    if (disposition)
        *disposition = found.isEmpty() ? 1 : 2; // created : opened
    if (found.isEmpty()) {
        if (state().readOnly)
            return ERROR_ACCESS_DENIED;
        // Every key on the way is created too.
        QStringList keys = existingKeys(*s);
        const QStringList parts = path.split(QLatin1Char('/'));
        QString partial;
        for (const QString& part : parts) {
            partial = join(partial, part);
            if (findKey(*s, partial).isEmpty())
                keys.append(partial);
        }
        s->setValue(kKeysEntry, keys);
        if (!commit(*s))
            return ERROR_ACCESS_DENIED;
        found = path;
    }
    if (result)
        *result = newHandle(found);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY hKey, const QByteArray& subKey, DWORD, DWORD, HKEY* result)
{
    if (!validRoot(hKey))
        return ERROR_INVALID_HANDLE;
    const QString path = join(rootPath(hKey), normalise(subKey));
    auto s = openStore();
    const QString found = findKey(*s, path);
    if (found.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    if (result)
        *result = newHandle(found);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const QByteArray& valueName, DWORD* type, void* data, DWORD* cbData)
{
    const auto it = state().open.constFind(hKey);
    if (it == state().open.constEnd())
        return ERROR_INVALID_HANDLE;
    auto s = openStore();
    DWORD storedType = 0;
    QByteArray bytes;
    if (!readValue(*s, it.value(), valueName, &storedType, &bytes))
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = storedType;
    const DWORD size = DWORD(bytes.size());
    if (data) {
        if (!cbData || *cbData < size) {
            if (cbData)
                *cbData = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, bytes.constData(), size);
    }
    if (cbData)
        *cbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const QByteArray& valueName, DWORD, DWORD type, const void* data, DWORD cbData)
{
    const auto it = state().open.constFind(hKey);
    if (it == state().open.constEnd())
        return ERROR_INVALID_HANDLE;
    if (state().readOnly)
        return ERROR_ACCESS_DENIED;
    const QByteArray bytes(static_cast<const char*>(data), qsizetype(data ? cbData : 0));
    auto s = openStore();
    s->setValue(it.value() + QLatin1Char('/') + QString::fromLatin1(valueName),
                QStringList{typeName(type), encodeData(type, bytes)});
    return commit(*s) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY hKey)
{
    return state().open.remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace pl::reg
