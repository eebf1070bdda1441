#include "entries.h"

#include "platform/registry.h"
#include "platform/runtimeerror.h"
#include "platform/xmldom.h"
#include "services/clsImage.h"
#include "shell/wsexchange.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Every element an editor reads from the item element, the three kinds together.
const char* const kItemElements[] = {
    "memberid",    "title",    "category", "description", "content",  "mkeyword", "mdescription",
    "contactname", "position", "company",  "aboutus",     "email",    "country",  "website",
    "contactno",   "logo",     "price",    "currency",    "address1", "address2", "adcountry",
    "city",        "zipcode",  "picture1", "picture2",    "picture3",
};

// What the member types: markup, the end of a CDATA section, letters beyond Latin-1.
const QString kTyped = QString::fromUtf8("Grüße & <b>]]></b> € ☃ 日本 𝄞");

QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString writeInput(const QString& name, const QByteArray& bytes)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// What the editors' open reads, in its order: an element missing reads "???", a container
// missing "<none>".
QStringList readAsEditors(const pl::DOMDocument& doc)
{
    QStringList values;
    values << doc.documentElement().text();
    const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
    for (const char* name : kItemElements) {
        if (item.isNothing()) {
            values << QStringLiteral("<none>");
            continue;
        }
        const pl::DOMNode node = item.selectSingleNode(QString::fromLatin1(name));
        values << (node.isNothing() ? QStringLiteral("???") : node.text());
    }
    for (int i = 1; i <= 3; ++i) {
        const pl::DOMNode links = doc.selectSingleNode(QStringLiteral("//wlinks") + QString::number(i));
        for (const char* name : {"word", "link"}) {
            if (links.isNothing()) {
                values << QStringLiteral("<none>");
                continue;
            }
            const pl::DOMNode node = links.selectSingleNode(QString::fromLatin1(name));
            values << (node.isNothing() ? QStringLiteral("???") : node.text());
        }
    }
    return values;
}

// As the editors' save: a CDATA section for the title, plain text for the category.
void writeAsEditors(pl::DOMDocument& doc)
{
    const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
    if (item.isNothing())
        return;
    pl::DOMNode title = item.selectSingleNode(QStringLiteral("title"));
    if (!title.isNothing()) {
        title.setText(QString());
        title.appendChild(doc.createCDATASection(kTyped));
    }
    pl::DOMNode category = item.selectSingleNode(QStringLiteral("category"));
    if (!category.isNothing())
        category.setText(kTyped);
}

QString printable(const QString& name)
{
    return QString::fromLatin1(name.toUtf8().toPercentEncoding("/ "));
}

// Every entry of a settings file by its name, as QSettings reads the file.
QStringList settingsNames(const QString& path)
{
    // QSettings keeps what it read of a file until the file's size or time changes: each input
    // gets a time of its own.
    static qint64 inputs = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::fromSecsSinceEpoch(++inputs), QFileDevice::FileModificationTime))
        qFatal("cannot stamp %s", qPrintable(path));
    file.close();
    // Looked up as the registry looks a value up: empty parts of a path do not count. Each value
    // read reads the whole file: the first ones stand for the rest.
    QStringList names;
    for (const QString& name : QSettings(path, QSettings::IniFormat).allKeys().mid(0, 64))
        names << name.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    names.removeDuplicates();
    return names;
}

// What the registry gives for each entry's name taken as a key and a value: a status, a type and
// the bytes.
QMap<QString, QByteArray> readSettings(const QStringList& names)
{
    using namespace pl::reg;
    QMap<QString, QByteArray> values;
    for (const QString& name : names) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        QByteArray result = "not found";
        HKEY key = 0;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.left(slash).toLatin1(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            const QByteArray valueName = name.mid(slash + 1).toLatin1();
            DWORD type = 0;
            DWORD size = 0;
            LONG status = RegQueryValueExA(key, valueName, &type, nullptr, &size);
            QByteArray data(qsizetype(size), '\0');
            if (status == ERROR_SUCCESS)
                status = RegQueryValueExA(key, valueName, &type, data.data(), &size);
            result = QByteArray::number(int(status)) + ' ' + QByteArray::number(type) + ' ' + data.toHex();
            RegCloseKey(key);
        }
        values.insert(name, result);
    }
    return values;
}

// Writes the member id as the first start does; "" when that went through, else what went wrong.
QString writeMember(const QByteArray& bytes)
{
    using namespace pl::reg;
    HKEY key = 0;
    const LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\TRUVO\\romleP\\Setup", 0,
                                         REG_OPTION_NON_VOLATILE, 0x3F, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return QStringLiteral("the key could not be made: %1").arg(created);
    const LONG set = RegSetValueExA(key, "Member", 0, REG_BINARY, bytes.constData(), DWORD(bytes.size()));
    RegCloseKey(key);
    if (set != ERROR_SUCCESS)
        return QStringLiteral("the member id could not be written: %1").arg(set);
    HKEY opened = 0;
    QByteArray back(64, '\0');
    DWORD size = DWORD(back.size());
    DWORD type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\TRUVO\\romleP\\Setup", 0, KEY_QUERY_VALUE, &opened)
        != ERROR_SUCCESS)
        return QStringLiteral("the key written cannot be opened");
    const LONG read = RegQueryValueExA(opened, "Member", &type, back.data(), &size);
    RegCloseKey(opened);
    if (read != ERROR_SUCCESS || type != REG_BINARY || back.left(size) != bytes)
        return QStringLiteral("the member id written does not read back");
    return {};
}

QString differences(const QStringList& before, const QStringList& after)
{
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.value(i))
            return QStringLiteral("value %1 was \"%2\", is \"%3\"").arg(i).arg(before.at(i), after.value(i));
    }
    return {};
}

} // namespace

QString runDocumentInput(const QByteArray& bytes)
{
    const QString in = writeInput(QStringLiteral("in.xml"), bytes);
    pl::DOMDocument doc;
    if (!doc.load(in)) {
        if (!doc.documentElement().isNothing())
            return QStringLiteral("a refused file left a root element");
        return {};
    }
    readAsEditors(doc);
    writeAsEditors(doc);
    const QStringList written = readAsEditors(doc);
    const QString out = folder() + QStringLiteral("/out.xml");
    try {
        doc.save(out);
    } catch (const pl::RuntimeError& error) {
        return QStringLiteral("save failed: ") + error.description();
    }
    pl::DOMDocument back;
    if (!back.load(out))
        return QStringLiteral("the saved file does not load");
    const QString changed = differences(written, readAsEditors(back));
    if (!changed.isEmpty())
        return QStringLiteral("after a save and a load, ") + changed;
    if (back.xml() != doc.xml())
        return QStringLiteral("the document changed in a save and a load");
    // A second save writes the same bytes: nothing drifts from one save to the next.
    const QString again = folder() + QStringLiteral("/again.xml");
    try {
        back.save(again);
    } catch (const pl::RuntimeError& error) {
        return QStringLiteral("second save failed: ") + error.description();
    }
    QFile first(out);
    QFile second(again);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return QStringLiteral("saved files cannot be read");
    if (first.readAll() != second.readAll())
        return QStringLiteral("a second save wrote other bytes");
    return {};
}

QString runReplyInput(const QByteArray& bytes)
{
    const WSReply reply(QString::fromUtf8(bytes));
    for (const char* name : {"resultset", "memid", "fname", "lname", "country", "position", "company", "aboutus",
                             "logo", "website", "contactno", "response"}) {
        try {
            reply.node(QString::fromLatin1(name));
        } catch (const pl::RuntimeError& error) {
            if (error.number() != pl::errObjectNotSet)
                return QStringLiteral("unexpected error %1").arg(error.number());
        }
    }
    return {};
}

QString runImageHeaderInput(const QByteArray& bytes)
{
    const QString path = writeInput(QStringLiteral("picture"), bytes);
    clsImage image;
    try {
        image.ReadImageInfo(path);
    } catch (const pl::RuntimeError& error) {
        if (error.number() != pl::errOverflow)
            return QStringLiteral("unexpected error %1").arg(error.number());
        return {};
    }
    if (image.ImageType() == clsImage::Unknown && (image.Width() || image.Height() || image.Depth()))
        return QStringLiteral("a picture of unknown type has a size");
    return {};
}

QString runSettingsInput(const QByteArray& bytes)
{
    // Each write of the store waits for the disk three times: in memory, where the system has a
    // folder there, that costs nothing and the fuzzer tries ten times as many inputs. The folder
    // goes with the input: the tests run each input in a process that ends without cleaning up.
    const QString memory = QStringLiteral("/dev/shm/pelmor-settings-%1").arg(QCoreApplication::applicationPid());
    const QString dir = QDir().mkpath(memory) ? memory : folder() + QStringLiteral("/settings");
    const auto removeFolder = qScopeGuard([&] { QDir(dir).removeRecursively(); });
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString store = dir + QStringLiteral("/HKEY_LOCAL_MACHINE.ini");
    {
        QFile file(store);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(store));
    }
    pl::reg::setStorePath(store);
    const QStringList names = settingsNames(store);
    const QMap<QString, QByteArray> before = readSettings(names);
    const auto setAside = [&] { return QDir(dir).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files); };
    const auto isMember = [](const QString& name) {
        return name.compare(QLatin1String("Software/TRUVO/romleP/Setup/Member"), Qt::CaseInsensitive) == 0;
    };

    // Whatever the store holds, the member id can be written.
    if (const QString failed = writeMember(QByteArray("N\0o\0n\0e\0", 8)); !failed.isEmpty())
        return failed;
    const QMap<QString, QByteArray> after = readSettings(names);
    const QStringList aside = setAside();
    if (aside.size() > 1)
        return QStringLiteral("the store was set aside more than once");
    if (aside.isEmpty()) {
        // Nothing left out: every other value found reads as before. (One whose key the write made
        // is found only now.)
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!isMember(it.key()) && it.value() != "not found" && after.value(it.key()) != it.value())
                return QStringLiteral("%1 was %2, is %3")
                    .arg(printable(it.key()), QString::fromLatin1(it.value()),
                         QString::fromLatin1(after.value(it.key())));
    } else {
        QFile copy(dir + QLatin1Char('/') + aside.first());
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != bytes)
            return QStringLiteral("the store set aside is not the store as it was");
    }

    // The store as written is kept whole from then on.
    if (const QString failed = writeMember(QByteArray("M\0-\0"
                                                      "7\0",
                                                      6));
        !failed.isEmpty())
        return QStringLiteral("second write: ") + failed;
    if (setAside() != aside)
        return QStringLiteral("the store written was set aside");
    const QMap<QString, QByteArray> again = readSettings(names);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!isMember(it.key()) && again.value(it.key()) != it.value())
            return QStringLiteral("%1 changed in the second write").arg(printable(it.key()));
    QStringList expected = QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.ini")} + aside;
    expected.sort();
    if (QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)
        != expected)
        return QStringLiteral("something was left beside the store");
    return {};
}
