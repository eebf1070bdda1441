#include "registry.h"

#include "fileaccess.h"
#include "runtimeerror.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace pl::reg {

// Layout of the INI file: the top-level entry "Keys" lists every key that exists; each key's
// values live in the group of its path ("/" between its parts), one entry a value, holding the
// type's name and the data. Text is kept as text, bytes and unknown types in hexadecimal.
//
// QSettings reads the file, but never opens it: the store's bytes are read through the
// regular-files-only open and handed to QSettings in memory. Nor does it write it: its sync()
// reports success for a file that a full disk cut short. The store's text is made here, checked
// by reading it back through QSettings, and written through the checked save.
//
// Every call reads the file afresh. A change is made under a lock beside the store that holds
// other copies of the program off: read, change and write are one step.
namespace {

const QString kKeysEntry = QStringLiteral("Keys");

// The one setting takes a few hundred bytes; a larger store is not read.
constexpr qint64 kLargestStore = 1 << 20;
// How long a change waits for another copy of the program to finish its own.
constexpr int kLockWaitMs = 10000;
// A lock file this old is looked at as left behind. The holder of a lock keeps a file lock on it
// as long as it lives, which no takeover breaks: a slow writer keeps its lock. Only a lock file
// whose writer was killed before it could say who it is, which tells no process to ask after,
// waits this long.
constexpr int kStaleLockMs = 1000;

// Every entry of the store: "Keys", and "key path/value name" -> {type name, data}.
using Entries = QMap<QString, QVariant>;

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

// An entry's name as QSettings files it: no empty parts.
QString entryName(const QString& name)
{
    return name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QString valueEntry(const QString& key, const QByteArray& valueName)
{
    return entryName(key + QLatin1Char('/') + QString::fromLatin1(valueName));
}

// Reads the text as QSettings reads a file; false when it could not be read at all. `whole` tells
// whether QSettings understood every line.
//
// QSettings reads only files: the text becomes a file in memory, reached under a name in /proc
// that later texts share. QSettings keeps what it read under a file's name and reads the file
// again only when its size or its time changes; each text gets a time of its own, so that what it
// kept of an earlier one is never taken for this one.
bool parseInMemory(const QByteArray& text, Entries* entries, bool* whole)
{
    const int fd = ::memfd_create("pelmor-settings", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    static std::int64_t texts = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(++texts), 0}};
    if (::futimens(fd, times) != 0)
        return false;
    const QSettings settings(QStringLiteral("/proc/self/fd/%1").arg(fd), QSettings::IniFormat);
    for (const QString& name : settings.allKeys()) {
        // A name that QSettings cannot look up again stands for nothing.
        entries->insert(name, name.isEmpty() || entryName(name) != name ? QVariant() : settings.value(name));
    }
    *whole = settings.status() == QSettings::NoError;
    return settings.status() != QSettings::AccessError;
}

// The same text reads the same: the last one read is not read again. A write reads back the text
// it writes, and the next call finds it in the file.
bool parse(const QByteArray& text, Entries* entries, bool* whole)
{
    static struct {
        QByteArray text;
        Entries entries;
        bool whole = false;
        bool valid = false;
    } last;
    if (!last.valid || last.text != text) {
        last.valid = false;
        last.entries.clear();
        if (!parseInMemory(text, &last.entries, &last.whole))
            return false;
        last.text = text;
        last.valid = true;
    }
    *entries = last.entries;
    *whole = last.whole;
    return true;
}

enum class StoreKind {
    Missing,
    Read,
    NotRegular, // a pipe, a device, a folder: neither read nor written
    Refused,    // could not be read: never written over
    TooLarge,
};

struct StoreFile {
    StoreKind kind = StoreKind::Missing;
    QByteArray bytes;
    Entries entries; // all that QSettings reads in it
    bool whole = true;
};

StoreFile readStore(const QString& path)
{
    StoreFile store;
    QFile file(path);
    switch (openRegularFile(file)) {
    case OpenResult::Missing:
        return store;
    case OpenResult::NotRegular:
        store.kind = StoreKind::NotRegular;
        return store;
    case OpenResult::Refused:
        store.kind = StoreKind::Refused;
        return store;
    case OpenResult::Opened:
        break;
    }
    // Files of the store are replaced, never written in place: the size does not change meanwhile.
    store.bytes = file.read(qMin(file.size(), kLargestStore) + 1);
    if (file.error() != QFileDevice::NoError)
        store.kind = StoreKind::Refused;
    else if (store.bytes.size() > kLargestStore)
        store.kind = StoreKind::TooLarge;
    else if (parse(store.bytes, &store.entries, &store.whole))
        store.kind = StoreKind::Read;
    else
        store.kind = StoreKind::Refused;
    return store;
}

bool isLetterOrDigit(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendHex(QByteArray& out, char16_t c, int digits)
{
    out += QByteArray::number(c, 16).toUpper().rightJustified(digits, '0');
}

// A name as it stands in a section header or before "=": letters, digits, "_", "-" and "." as
// they are, "/" as a backslash, every other character as %XX or %UXXXX.
void appendName(QByteArray& out, QStringView name)
{
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if (isLetterOrDigit(c) || c == '_' || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            appendHex(out, c, 2);
        } else {
            out += "%U";
            appendHex(out, c, 4);
        }
    }
}

// One text as QSettings reads it back: a leading "@" (the mark of a type) doubled, a backslash and
// '"' escaped, control characters and lone surrogates as escapes, a digit after a numeric escape as
// an escape too; the text in quotes where a comma, ";", "=" or a blank at either end would be
// read otherwise; every other character in UTF-8.
void appendText(QByteArray& out, const QString& text)
{
    const QString s = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    const qsizetype start = out.size();
    bool quoted = false;
    bool afterNumber = false; // a numeric escape goes on while hex digits follow
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (afterNumber && isHexDigit(c)) {
            out += "\\x";
            appendHex(out, c, 1);
            continue;
        }
        afterNumber = false;
        switch (c) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\\':
        case '"':
            out += '\\';
            out += char(c);
            break;
        case ',':
        case ';':
        case '=':
            quoted = true;
            out += char(c);
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                appendHex(out, c, 1);
                afterNumber = true;
            } else if (c < 0x80) {
                out += char(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                out += QStringView(s).sliced(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out += "\\x";
                appendHex(out, c, 1);
                afterNumber = true;
            } else {
                out += QStringView(s).sliced(i, 1).toUtf8();
            }
        }
    }
    if (quoted || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value the store keeps: a text, or a list of texts.
bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList;
}

void appendValue(QByteArray& out, const QVariant& value)
{
    const QStringList texts = value.toStringList();
    if (texts.isEmpty())
        out += "@Invalid()";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendText(out, texts.at(i));
    }
}

// The store's text, laid out as QSettings lays out a file: the entries without a "/" under
// [General], the others in the section of their first part.
QByteArray iniText(const Entries& entries)
{
    // Entries are kept in the order of their names; a section holds the names of one first part,
    // which that order does not keep together ("a-b/c" comes between "a" and "a/b").
    struct Line {
        QStringView section;
        QStringView name;
        const QVariant* value;
        bool operator<(const Line& o) const { return section != o.section ? section < o.section : name < o.name; }
    };
    std::vector<Line> lines;
    lines.reserve(size_t(entries.size()));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QStringView name(it.key());
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash < 0)
            lines.push_back({QStringView(), name, &it.value()});
        else
            lines.push_back({name.first(slash), name.sliced(slash + 1), &it.value()});
    }
    std::stable_sort(lines.begin(), lines.end());
    QByteArray text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (i == 0 || line.section != lines[i - 1].section || line.section.isNull() != lines[i - 1].section.isNull()) {
            if (i > 0)
                text += '\n';
            QByteArray header;
            appendName(header, line.section);
            if (header.isEmpty())
                header = "General";
            else if (header.compare("general", Qt::CaseInsensitive) == 0)
                header.prepend('%'); // not the top level
            text += '[' + header + "]\n";
        }
        appendName(text, line.name);
        text += '=';
        appendValue(text, *line.value);
        text += '\n';
    }
    return text;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    return isText(a) && isText(b) && a.toStringList() == b.toStringList();
}

// The store's text, when QSettings reads every entry back as it is.
bool serialise(const Entries& entries, QByteArray* text)
{
    *text = iniText(entries);
    Entries back;
    bool whole = false;
    if (!parse(*text, &back, &whole) || !whole || back.size() != entries.size())
        return false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (!sameValue(back.value(it.key()), it.value()))
            return false;
    return true;
}

// The entries of a store that it can write back as they are: a name QSettings can look up, a
// text or list of texts, and read back the same.
Entries findKeptEntries(const Entries& read, const QByteArray& bytes)
{
    Entries kept = read;
    for (auto it = kept.begin(); it != kept.end();)
        it = isText(it.value()) ? std::next(it) : kept.erase(it);
    // A store as this program writes it was read back whole when it was written.
    const QByteArray text = iniText(kept);
    if (text == bytes)
        return kept;
    Entries back;
    bool whole = false;
    if (!parse(text, &back, &whole))
        return {};
    for (auto it = kept.begin(); it != kept.end();) {
        if (sameValue(back.value(it.key()), it.value()))
            ++it;
        else
            it = kept.erase(it);
    }
    return kept;
}

// The same store keeps the same: the last one is not looked at again.
Entries keptEntries(const Entries& read, const QByteArray& bytes)
{
    static struct {
        QByteArray bytes;
        Entries kept;
        bool valid = false;
    } last;
    if (!last.valid || last.bytes != bytes) {
        last.valid = false;
        last.kept = findKeptEntries(read, bytes);
        last.bytes = bytes;
        last.valid = true;
    }
    return last.kept;
}

// What the calls that only read see: the entries that the next write keeps, none when the store
// cannot be read.
Entries store()
{
    const StoreFile file = readStore(storePath());
    return file.kind == StoreKind::Read ? keptEntries(file.entries, file.bytes) : Entries();
}

// Whether the disk holding the folder (or its nearest existing parent) has no room or no inode left.
bool diskFull(QString folder)
{
    struct statvfs info;
    while (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    return info.f_bavail == 0 || info.f_favail == 0;
}

// One writer at a time, across processes: a lock file beside the store. A lock that a crashed or
// killed program left behind is taken over.
class StoreLock {
public:
    explicit StoreLock(const QString& file)
        : m_folder(QFileInfo(file).absolutePath())
        , m_lock(file + QStringLiteral(".lock"))
    {
        m_lock.setStaleLockTime(kStaleLockMs);
    }

    LONG take()
    {
        QDeadlineTimer deadline(kLockWaitMs);
        while (!m_lock.tryLock(0)) {
            switch (m_lock.error()) {
            case QLockFile::LockFailedError:
                break; // another copy of the program is writing
            case QLockFile::PermissionError:
                return ERROR_ACCESS_DENIED;
            default:
                // The lock file cannot be made: a full disk, or no inode for it.
                return diskFull(m_folder) ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
            }
            if (deadline.hasExpired())
                return ERROR_ACCESS_DENIED;
            dropStaleTakeover();
            QThread::msleep(2);
        }
        dropStaleTakeover();
        return ERROR_SUCCESS;
    }

private:
    // The takeover of a stale lock holds a lock of its own meanwhile. One killed half-way leaves
    // it behind, and while it is there no other takeover begins: it is dropped once stale.
    void dropStaleTakeover()
    {
        QLockFile takeover(m_lock.fileName() + QStringLiteral(".rmlock"));
        takeover.setStaleLockTime(kStaleLockMs);
        if (QFileInfo::exists(takeover.fileName()) && takeover.tryLock(0))
            takeover.unlock();
    }

private:
    QString m_folder;
    QLockFile m_lock;
};

// A free name beside the store for a store set aside.
QString asideName(const QString& file)
{
    const QString name =
        file + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString free = name;
    for (int n = 2; QFileInfo(free).exists() || QFileInfo(free).isSymLink(); ++n)
        free = name + QLatin1Char('-') + QString::number(n);
    return free;
}

// Keeps the store as it is under a name of its own beside it, before a write that leaves part of
// it out. The store stays in place until the write replaces it; a store too large to be read is
// moved aside when no second name can be given to it.
struct Aside {
    QString name;
    bool moved = false;
};

Aside setAside(const QString& file, const StoreFile& store)
{
    const Aside aside{asideName(file)};
    if (::linkat(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD, QFile::encodeName(aside.name).constData(),
                 AT_SYMLINK_FOLLOW)
        == 0)
        return aside;
    if (store.kind == StoreKind::Read) {
        pl::saveFile(aside.name, store.bytes);
        return aside;
    }
    if (!QFile::rename(file, aside.name))
        pl::raise(pl::errPathFileAccess);
    return {aside.name, true};
}

// A write that failed leaves the store as it was, with no copy of it beside.
void takeBack(const QString& file, const Aside& aside)
{
    if (aside.moved)
        QFile::rename(aside.name, file);
    else
        QFile::remove(aside.name);
}

// Changes the store under its lock, on its entries as they are on the disk now. `edit` tells
// whether there is anything to write. An entry the store cannot write back is left out, and the
// store as it was kept aside; a store that is no regular file or cannot be read is not written.
LONG change(const std::function<bool(Entries&)>& edit)
{
    const QString file = storePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    StoreLock lock(file);
    if (const LONG status = lock.take(); status != ERROR_SUCCESS)
        return status;
    // Only the holder of the lock writes the store: anything half-written beside it is left over.
    pl::removeLeftoversOfSave(file);

    const StoreFile old = readStore(file);
    if (old.kind == StoreKind::NotRegular || old.kind == StoreKind::Refused)
        return ERROR_ACCESS_DENIED;
    Entries entries = old.kind == StoreKind::Read ? keptEntries(old.entries, old.bytes) : Entries();
    const bool partly = old.kind == StoreKind::TooLarge
        || (old.kind == StoreKind::Read && (!old.whole || entries.size() != old.entries.size()));
    if (!edit(entries))
        return ERROR_SUCCESS;
    QByteArray text;
    if (!serialise(entries, &text))
        return ERROR_ACCESS_DENIED;

    Aside aside;
    try {
        if (partly)
            aside = setAside(file, old);
        pl::saveFile(file, text);
    } catch (const pl::RuntimeError& error) {
        if (!aside.name.isEmpty())
            takeBack(file, aside);
        return error.number() == pl::errDiskFull ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    }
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
    QString found = findKey(store(), path);
    bool created = false;
    if (found.isEmpty()) {
        if (state().readOnly)
            return ERROR_ACCESS_DENIED;
        const LONG status = change([&](Entries& s) {
            // Another copy of the program may have made it meanwhile.
            found = findKey(s, path);
            if (!found.isEmpty())
                return false;
            // Every key on the way is created too.
            QStringList keys = existingKeys(s);
            QString partial;
            for (const QString& part : path.split(QLatin1Char('/'))) {
                partial = join(partial, part);
                if (findKey(s, partial).isEmpty())
                    keys.append(partial);
            }
            s.insert(kKeysEntry, keys);
            found = path;
            created = true;
            return true;
        });
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (disposition)
        *disposition = created ? 1 : 2; // created : opened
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
    const QString entry = valueEntry(it.value(), valueName);
    const QStringList value{typeName(type), encodeData(type, bytes)};
    return change([&](Entries& s) {
        s.insert(entry, value);
        return true;
    });
}

LONG RegCloseKey(HKEY hKey)
{
    return state().open.remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace pl::reg
