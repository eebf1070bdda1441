#include "support/apptest.h"
#include "support/signin.h"

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "services/modPelmor.h"
#include "services/modRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace pl::reg;

namespace {

const QString kSetup = QStringLiteral("Software\\TRUVO\\romleP\\Setup");

// What the store holds for a value, read straight from the system calls.
struct Stored {
    LONG status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    QByteArray bytes;
};

Stored readRaw(const QString& key, const QString& value)
{
    Stored s;
    HKEY handle = 0;
    s.status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.toLatin1(), 0, KEY_QUERY_VALUE, &handle);
    if (s.status != ERROR_SUCCESS)
        return s;
    DWORD size = 0;
    s.status = RegQueryValueExA(handle, value.toLatin1(), &s.type, nullptr, &size);
    if (s.status == ERROR_SUCCESS) {
        s.bytes.resize(size);
        s.status = RegQueryValueExA(handle, value.toLatin1(), &s.type, s.bytes.data(), &size);
    }
    RegCloseKey(handle);
    return s;
}

bool keyExists(const QString& key)
{
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.toLatin1(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void writeRaw(const QString& key, const QString& value, DWORD type, const QByteArray& bytes)
{
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.toLatin1(), 0, 0, 0x3F, &handle, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, value.toLatin1(), 0, type, bytes.constData(), DWORD(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(handle);
}

} // namespace

class Settings : public AppTest { };

TEST_F(Settings, FirstStartCreatesTheKeyWithNoneAndLeavesTheIdEmpty)
{
    signInState().gstrMemberID = QString();
    RegistryLoadSettings();
    EXPECT_EQ(gstrRegistryRoot, QStringLiteral("Software\\TRUVO\\romleP\\"));
    EXPECT_TRUE(keyExists(QStringLiteral("Software\\TRUVO\\romleP")));
    const Stored member = readRaw(kSetup, QStringLiteral("Member"));
    ASSERT_EQ(member.status, ERROR_SUCCESS);
    EXPECT_EQ(member.type, REG_BINARY);
    EXPECT_EQ(member.bytes, QByteArray::fromHex("4e006f006e006500"));
    EXPECT_TRUE(signInState().gstrMemberID.isEmpty());
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());

    RegistryLoadSettings();
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("None")) << "the second start reads what the first wrote";
}

TEST_F(Settings, LoaderTurnsEachStoredKindIntoText)
{
    struct Case {
        const char* name;
        DWORD type;
        QByteArray bytes;
        const char* memberId;
    };
    const qint32 number = 4711;
    const Case cases[] = {
        {"text with blanks", REG_SZ, QByteArray("  M-1042  \0", 11), "M-1042"},
        {"number", REG_DWORD, QByteArray(reinterpret_cast<const char*>(&number), 4), "4711"},
        {"utf-16 bytes", REG_BINARY, QByteArray::fromHex("20004d0037002000"), "M7"},
        {"tabs are not blanks", REG_SZ, QByteArray("\tM8\0", 4), "\tM8"},
    };
    for (const Case& c : cases) {
        writeRaw(kSetup, QStringLiteral("Member"), c.type, c.bytes);
        signInState().gstrMemberID.clear();
        RegistryLoadSettings();
        EXPECT_EQ(signInState().gstrMemberID, QString::fromLatin1(c.memberId)) << c.name;
    }
}

TEST_F(Settings, GetKeyValueGivesEachTypeOrEmpty)
{
    const qint32 number = -5;
    writeRaw(kSetup, QStringLiteral("Text"), REG_SZ, QByteArray("abc\0def\0", 8));
    writeRaw(kSetup, QStringLiteral("Bytes"), REG_BINARY, QByteArray::fromHex("0102ff"));
    writeRaw(kSetup, QStringLiteral("NoBytes"), REG_BINARY, QByteArray());
    writeRaw(kSetup, QStringLiteral("Number"), REG_DWORD, QByteArray(reinterpret_cast<const char*>(&number), 4));
    writeRaw(kSetup, QStringLiteral("Expand"), REG_EXPAND_SZ, QByteArray("%HOME%\0", 7));
    writeRaw(kSetup, QStringLiteral("Multi"), REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));

    const QVariant text = RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Text"));
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), QStringLiteral("abc")) << "cut before the first NUL";
    const QVariant bytes = RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Bytes"));
    EXPECT_EQ(bytes.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), QByteArray::fromHex("0102ff"));
    const QVariant noBytes = RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("NoBytes"));
    EXPECT_EQ(noBytes.typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(noBytes.toByteArray().isEmpty());
    EXPECT_EQ(RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Number")).toInt(), -5);
    EXPECT_FALSE(RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Expand")).isValid());
    EXPECT_FALSE(RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Multi")).isValid());
    EXPECT_FALSE(RegistryGetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Missing")).isValid());
    EXPECT_FALSE(
        RegistryGetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nowhere"), QStringLiteral("X")).isValid());
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty()) << "a missing key or value is no error";
}

// The store's file names each type as the system does, and a type it does not know by its number:
// a store written by an earlier run reads back with the types it was written with.
TEST_F(Settings, TheStoreNamesEachTypeInItsFile)
{
    const struct {
        DWORD type;
        QByteArray name;
    } types[] = {{REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
                 {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},   {9, "REG_9"}};
    for (const auto& t : types)
        writeRaw(kSetup, QString::fromLatin1(t.name), t.type, QByteArray("1234", 4));

    const QByteArray text = readFile(pl::reg::storePath());
    for (const auto& t : types) {
        EXPECT_TRUE(text.contains(t.name + '=' + t.name + ", ")) << t.name.constData();
        EXPECT_EQ(readRaw(kSetup, QString::fromLatin1(t.name)).type, t.type) << t.name.constData();
    }
}

TEST_F(Settings, SetKeyValueWritesTheBytesOfEachType)
{
    RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Sz"), QStringLiteral("abc"), 1);
    RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Bin"), QStringLiteral("abc"), 3);
    RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Dword"), 258, 4);

    const Stored sz = readRaw(kSetup, QStringLiteral("Sz"));
    EXPECT_EQ(sz.type, REG_SZ);
    EXPECT_EQ(sz.bytes, QByteArray("abc\0", 4));
    const Stored bin = readRaw(kSetup, QStringLiteral("Bin"));
    EXPECT_EQ(bin.type, REG_BINARY);
    EXPECT_EQ(bin.bytes, QByteArray::fromHex("610062006300"));
    const Stored dword = readRaw(kSetup, QStringLiteral("Dword"));
    EXPECT_EQ(dword.type, REG_DWORD);
    EXPECT_EQ(dword.bytes, QByteArray::fromHex("02010000"));
}

TEST_F(Settings, SetKeyValueWithAnotherTypeCreatesTheKeyOnly)
{
    const QString key = QStringLiteral("Software\\TRUVO\\romleP\\Other");
    RegistrySetKeyValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("V"), QStringLiteral("abc"), 2);
    EXPECT_TRUE(keyExists(key));
    EXPECT_EQ(readRaw(key, QStringLiteral("V")).status, ERROR_FILE_NOT_FOUND);
}

TEST_F(Settings, ANumberThatIsNoNumberIsReportedInTheRegistryStyle)
{
    RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Dword"), QStringLiteral("abc"), 4);
    ASSERT_EQ(pl::MessageBoxSeam::shown().size(), 1);
    const auto& box = pl::MessageBoxSeam::shown().first();
    EXPECT_EQ(box.prompt, QStringLiteral("Error: 13. Type mismatch"));
    EXPECT_EQ(box.buttons, pl::MsgBoxButtons::OkOnly);
    EXPECT_EQ(box.icon, pl::MsgBoxIcon::None) << "no icon";
    EXPECT_EQ(box.title, QStringLiteral("RegistrySetKeyValue"));
    EXPECT_EQ(readRaw(kSetup, QStringLiteral("Dword")).status, ERROR_FILE_NOT_FOUND);
}

TEST_F(Settings, RefusedWritesLeaveNothingAndEveryStartRepeatsTheFirst)
{
    pl::reg::setReadOnlyForTesting(true);
    RegistryLoadSettings();
    EXPECT_TRUE(signInState().gstrMemberID.isEmpty());
    EXPECT_FALSE(keyExists(kSetup));
    RegistryLoadSettings();
    EXPECT_TRUE(signInState().gstrMemberID.isEmpty());
    EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty()) << "refusals are silent";
}

TEST_F(Settings, AnUnreadableStoreIsKeptAsideNotOverwritten)
{
    const QString store = pl::reg::storePath();
    QDir().mkpath(QFileInfo(store).absolutePath());
    const QByteArray garbage("[Software\nnot=ini\x01\x02 [[[");
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    RegistryLoadSettings();
    const QStringList aside = QFileInfo(store).dir().entryList({QFileInfo(store).fileName() + ".unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(store).dir().filePath(aside.first())), garbage);
    EXPECT_EQ(readRaw(kSetup, QStringLiteral("Member")).bytes, QByteArray::fromHex("4e006f006e006500"));
}

TEST_F(Settings, AwkwardTextsAndNamesComeBackAsWritten)
{
    struct Case {
        const char* name;
        QByteArray key;
        QByteArray value;
        QByteArray text;
    };
    const Case cases[] = {
        {"list separators and quotes", "Software\\A", "Sep", "a, b; c = \"d\" 'e'"},
        {"blanks at both ends", "Software\\A", "Blanks", "  padded  "},
        {"marks QSettings reads as types", "Software\\A", "At", "@Variant(x) @@ @Invalid()"},
        {"escapes and control characters", "Software\\A", "Ctl", "back\\slash\ttab\rcr\nlf\x01\x7f"},
        {"accented letters", "Software\\A", "Latin", "caf\xe9 \xfc\xdf \xff"},
        {"empty", "Software\\A", "Empty", ""},
        {"odd key and value names", "Software\\K\xe9y [x]=;%20", "N\xe4me, #1 =x", "v"},
        {"a key called General", "General", "Setting", "g"},
    };
    for (const Case& c : cases) {
        writeRaw(QString::fromLatin1(c.key), QString::fromLatin1(c.value), REG_SZ, c.text + '\0');
        // Read from the file, not from what the writer kept.
        pl::reg::setStorePath(pl::reg::storePath());
        const Stored back = readRaw(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(back.status, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(back.bytes, c.text + '\0') << c.name;
    }
}

TEST_F(Settings, EachReadSeesTheLatestWriteAndChangesMadeFromOutside)
{
    // Values of one length, written and read back quickly: each read gives the last one.
    for (int i = 0; i < 10; ++i) {
        const QByteArray text = QByteArray::number(1000 + i);
        writeRaw(kSetup, QStringLiteral("Counter"), REG_SZ, text + '\0');
        ASSERT_EQ(readRaw(kSetup, QStringLiteral("Counter")).bytes, text + '\0') << i;
    }

    // Another copy of the program writes the store: the next read sees it.
    const QString store = pl::reg::storePath();
    QByteArray text = readFile(store);
    ASSERT_TRUE(text.contains("REG_SZ, 1009"));
    text.replace("REG_SZ, 1009", "REG_SZ, 2000");
    writeFile(QDir(appPath()).relativeFilePath(store), text);
    EXPECT_EQ(readRaw(kSetup, QStringLiteral("Counter")).bytes, QByteArray("2000", 5));
}

namespace {

// The store of a program that has signed in once, as this program writes it.
const QByteArray kKeysLine = "Keys=Software, Software/TRUVO, Software/TRUVO/romleP, Software/TRUVO/romleP/Setup\n";
const QByteArray kCountryLine = "TRUVO\\romleP\\Setup\\Country=REG_SZ, Spain\n";

QStringList setAside(const QString& store)
{
    return QFileInfo(store).dir().entryList({QFileInfo(store).fileName() + QStringLiteral(".unreadable-*")});
}

} // namespace

// An entry that the store cannot write back as it reads it, or a line it cannot read, stays in a
// copy of the store set aside; every other entry is kept and every later write goes through.
TEST_F(Settings, AnEntryTheStoreCannotKeepIsSetAsideAndTheRestWritten)
{
    struct Case {
        const char* name;
        QByteArray general;  // lines under [General], after Keys
        QByteArray software; // lines under [Software], after Country
        bool keptWhole;      // nothing of the store is lost: no copy set aside
    };
    const Case cases[] = {
        {"a line =x", "=x\n", "", false},
        {"a name ending in /", "", "TRUVO\\romleP\\Setup\\Odd%2F=REG_SZ, x\n", false},
        {"a name starting with \\", "", "\\Odd=REG_SZ, x\n", false},
        {"a line without =", "", "just words\n", false},
        {"bytes standing for another type", "", "TRUVO\\romleP\\Setup\\Bytes=@ByteArray(xy)\n", false},
        {"a rectangle", "Shape=@Rect(1 2 3 4)\n", "", false},
        {"a typed element in the list of keys", "Keys=Software, @ByteArray(x), Software/TRUVO/romleP/Setup\n", "",
         false},
        {"NUL bytes", QByteArray("N\0l=a\0b\n", 8), QByteArray("TRUVO\\romleP\\Setup\\N\0l=REG_SZ, a\0b\n", 35), true},
        {"0xFF bytes", "\xff=\xff\n", "TRUVO\\romleP\\Setup\\\xff=REG_SZ, \xff\xfe\n", true},
        {"a repeated Keys line", kKeysLine, "", true},
        {"a text that looks like a list", "", "TRUVO\\romleP\\Setup\\Quoted=\"REG_SZ, q\"\n", true},
    };
    const QString store = pl::reg::storePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(store).absolutePath()).removeRecursively();
        const QByteArray text = "[General]\n" + kKeysLine + c.general + "\n[Software]\n" + kCountryLine + c.software;
        writeFile(QDir(appPath()).relativeFilePath(store), text);

        RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Member"), QStringLiteral("M-7"), REG_SZ);
        EXPECT_TRUE(pl::MessageBoxSeam::shown().isEmpty());
        EXPECT_EQ(readRaw(kSetup, QStringLiteral("Member")).bytes, QByteArray("M-7", 4));
        EXPECT_EQ(readRaw(kSetup, QStringLiteral("Country")).bytes, QByteArray("Spain", 6));
        const QStringList aside = setAside(store);
        if (c.keptWhole) {
            EXPECT_EQ(aside, QStringList());
        } else {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readFile(QFileInfo(store).dir().filePath(aside.first())), text);
        }

        // The store written back keeps the rest as it was, and writes on without setting more aside.
        const QByteArray written = readFile(store);
        RegistrySetKeyValue(HKEY_LOCAL_MACHINE, kSetup, QStringLiteral("Member"), QStringLiteral("M-8"), REG_SZ);
        EXPECT_EQ(readRaw(kSetup, QStringLiteral("Member")).bytes, QByteArray("M-8", 4));
        EXPECT_EQ(setAside(store), aside);
        if (c.keptWhole) {
            EXPECT_EQ(readFile(store).size(), written.size()) << "nothing left out the second time";
        }
    }
}

// A store that is a pipe, a device or a folder, itself or through a link, is neither read (a pipe
// would keep the start waiting for a writer for ever) nor written over; a link to a regular file
// is read and written through.
TEST_F(Settings, AStoreThatIsNoRegularFileIsNeitherReadNorWritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString store = pl::reg::storePath();
    const QString folder = QFileInfo(store).absolutePath();
    const QString elsewhere = appPath() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    const auto makePipe = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto makeFolder = [](const QString& path) { return QDir().mkpath(path); };
    // A null device of our own, where the system allows making one.
    const auto makeDevice = [](const QString& path) {
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    };
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        bool linked;
    };
    const Case cases[] = {
        {"pipe", makePipe, false},
        {"folder", makeFolder, false},
        {"device", makeDevice, false},
        {"link to a pipe", makePipe, true},
        {"link to a folder", makeFolder, true},
        {"link to a device", makeDevice, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(elsewhere);
        const QString target = c.linked ? elsewhere + QStringLiteral("/target") : store;
        if (!c.make(target)) {
            std::printf("cannot make a %s here: %s\n", c.name, std::strerror(errno));
            continue;
        }
        if (c.linked) {
            ASSERT_TRUE(QFile::link(target, store));
        }
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);

        // In a child with a time limit: a read that waits on the pipe fails this case only.
        EXPECT_EXIT(
            {
                ::alarm(20);
                signInState().gstrMemberID.clear();
                RegistryLoadSettings();
                std::_Exit(signInState().gstrMemberID.isEmpty() && pl::MessageBoxSeam::shown().isEmpty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        RegistryLoadSettings();
        EXPECT_EQ(readRaw(kSetup, QStringLiteral("Member")).status, ERROR_FILE_NOT_FOUND);
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSetup.toLatin1(), 0, 0, 0x3F, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(QFileInfo(store).isSymLink(), c.linked);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(store).fileName()})
            << "nothing written beside the store";
    }

    // A link to a regular file: the file is the store.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString real = elsewhere + QStringLiteral("/real.ini");
    ASSERT_TRUE(QFile::link(real, store));
    RegistryLoadSettings();
    EXPECT_TRUE(QFileInfo(store).isSymLink());
    EXPECT_TRUE(QFileInfo(real).isFile());
    EXPECT_EQ(readRaw(kSetup, QStringLiteral("Member")).bytes, QByteArray::fromHex("4e006f006e006500"));
    RegistryLoadSettings();
    EXPECT_EQ(signInState().gstrMemberID, QStringLiteral("None"));
}
