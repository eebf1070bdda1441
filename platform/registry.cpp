#include "registry.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <cstring>
#include <sys/stat.h>

namespace pl::reg {

// Layout of the INI file: the top-level entry "Keys" lists every key that exists; each key's
// values live in the group of its path ("/" between its parts), one entry a value, holding the
// type's name and the data. Text is kept as text, bytes and unknown types in hexadecimal.
//
// QSettings reads the file, but never writes it: its sync() reports success for a file that a
// full disk cut short. Every change writes the whole store through the checked save instead.
namespace {

const QString kKeysEntry = QStringLiteral("Keys");

// Every entry of the store: "Keys", and "key path/value name" -> {type name, data}.
using Entries = QMap<QString, QVariant>;

// Tells whether the file changed since it was last read or written.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct State {
    QString path;
    bool readOnly = false;
    QHash<HKEY, QString> open; // handle -> key path
    HKEY nextHandle = 0x100;
    // The store as last read or written. QSettings keeps its own copy of a file it read until the
    // file's size or its time in milliseconds changes: after a write of our own it could hand out
    // the old entries, so it reads the file again only when the file changed.
    Entries entries;
    FileStamp stamp;
    bool loaded = false;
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

// An entry's name as QSettings files it: no empty parts.
QString entryName(const QString& name)
{
    return name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QString valueEntry(const QString& key, const QByteArray& valueName)
{
    return entryName(key + QLatin1Char('/') + QString::fromLatin1(valueName));
}

FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
    }
    return stamp;
}

Entries readEntries(const QSettings& settings)
{
    Entries entries;
    for (const QString& name : settings.allKeys())
        entries.insert(name, settings.value(name));
    return entries;
}

Entries readStoreFile(const QString& file)
{
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::FormatError)
        return readEntries(settings);
    // Never write over a store we cannot read: keep it aside and start a new one.
    const QString aside =
        file + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QFile::rename(file, aside);
    return {};
}

const Entries& store()
{
    State& s = state();
    const QString file = storePath();
    if (!s.loaded || !(stampOf(file) == s.stamp)) {
        s.entries = readStoreFile(file);
        s.stamp = stampOf(file);
        s.loaded = true;
    }
    return s.entries;
}

// The store's text as QSettings writes it. It is written into a folder of its own first, where
// a full disk could cut it short without a word: the text counts only once a fresh read of it
// gives back every entry.
bool serialise(const Entries& entries, QByteArray* text)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const QString written = folder.filePath(QStringLiteral("written.ini"));
    {
        QSettings out(written, QSettings::IniFormat);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return false;
    }
    // QSettings remembers what it wrote under the file's name: the check reads the file under another.
    const QString check = folder.filePath(QStringLiteral("check.ini"));
    QFile file(written);
    if (!file.rename(check) || !file.open(QIODevice::ReadOnly))
        return false;
    *text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QSettings reread(check, QSettings::IniFormat);
    const Entries back = readEntries(reread);
    if (back.size() != entries.size())
        return false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!back.contains(it.key()) || back.value(it.key()).toStringList() != it.value().toStringList())
            return false;
    return true;
}

// Writes the store with the entries given; the old file stays whole when that fails.
LONG commit(Entries entries)
{
    const QString file = storePath();
    QByteArray text;
    if (!serialise(entries, &text))
        return ERROR_ACCESS_DENIED;
    QDir().mkpath(QFileInfo(file).absolutePath());
    try {
        pl::saveFile(file, text);
    } catch (const pl::RuntimeError& error) {
        return error.number() == pl::errDiskFull ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    }
    State& s = state();
    s.entries = std::move(entries);
    s.stamp = stampOf(file);
    s.loaded = true;
    return ERROR_SUCCESS;
}

QStringList existingKeys(const Entries& s)
{
    return s.value(kKeysEntry).toStringList();
}

// The stored spelling of a key, found without regard to letter case as the registry does.
QString findKey(const Entries& s, const QString& path)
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

// The types stored under their names; any other is stored as "REG_" and its number.
struct TypeName {
    DWORD type;
    QLatin1String name;
};

constexpr TypeName kTypeNames[] = {
    {REG_SZ, QLatin1String("REG_SZ")},
    {REG_EXPAND_SZ, QLatin1String("REG_EXPAND_SZ")},
    {REG_BINARY, QLatin1String("REG_BINARY")},
    {REG_DWORD, QLatin1String("REG_DWORD")},
    {REG_MULTI_SZ, QLatin1String("REG_MULTI_SZ")},
};

QString typeName(DWORD type)
{
    for (const TypeName& known : kTypeNames)
        if (known.type == type)
            return known.name;
    return QStringLiteral("REG_%1").arg(type);
}

bool parseType(const QString& name, DWORD* type)
{
    if (!name.startsWith(QLatin1String("REG_")))
        return false;
    for (const TypeName& known : kTypeNames) {
        if (known.name == name) {
            *type = known.type;
            return true;
        }
    }
    bool ok = false;
    *type = name.mid(4).toUInt(&ok);
    return ok;
}

// A stored value as the system hands it out: its type and its bytes.
bool readValue(const Entries& s, const QString& key, const QByteArray& name, DWORD* type, QByteArray* bytes)
{
    const QVariant stored = s.value(valueEntry(key, name));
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
    state().loaded = false;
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
    const Entries& s = store();
    QString found = findKey(s, path);
    if (disposition)
        *disposition = found.isEmpty() ? 1 : 2; // created : opened
    if (found.isEmpty()) {
        if (state().readOnly)
            return ERROR_ACCESS_DENIED;
        // Every key on the way is created too.
        QStringList keys = existingKeys(s);
        const QStringList parts = path.split(QLatin1Char('/'));
        QString partial;
        for (const QString& part : parts) {
            partial = join(partial, part);
            if (findKey(s, partial).isEmpty())
                keys.append(partial);
        }
        Entries changed = s;
        changed.insert(kKeysEntry, keys);
        if (const LONG status = commit(std::move(changed)); status != ERROR_SUCCESS)
            return status;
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
    const QString found = findKey(store(), path);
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
    DWORD storedType = 0;
    QByteArray bytes;
    if (!readValue(store(), it.value(), valueName, &storedType, &bytes))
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
    Entries changed = store();
    changed.insert(valueEntry(it.value(), valueName), QStringList{typeName(type), encodeData(type, bytes)});
    return commit(std::move(changed));
}

LONG RegCloseKey(HKEY hKey)
{
    return state().open.remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace pl::reg
