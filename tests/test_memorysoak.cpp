#include "support/editortest.h"
#include "support/mainwindow.h"
#include "support/signin.h"

#include "shell/frmAccountInformation.h"

#include <QMap>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_set>

#if defined(__SANITIZE_ADDRESS__)
#define PELMOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMOR_ASAN 1
#endif
#endif

#ifdef PELMOR_ASAN
// The sanitizer's own count (declared here: GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

// QtCore's hook table: a callback for each QObject made and destroyed.
extern quintptr qtHookData[];

namespace {

// The heap in use by the program. Under AddressSanitizer malloc is the sanitizer's, and only
// it knows what is allocated; elsewhere glibc's count of the bytes handed out is the truth, once
// its per-thread caches are off (they hold freed blocks as in use and fill over hundreds of
// showings): the tests run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0.
bool heapCountIsTrue()
{
#ifdef PELMOR_ASAN
    return true;
#else
    return qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("glibc.malloc.tcache_count=0"));
#endif
}

qint64 heapInUse()
{
#ifdef PELMOR_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

// Every QObject alive, whatever owns it (a parent, a static, nothing), counted per class.
class LiveObjects {
public:
    LiveObjects()
    {
        m_previousAdd = qtHookData[AddQObject];
        m_previousRemove = qtHookData[RemoveQObject];
        s_self = this;
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveObjects()
    {
        qtHookData[AddQObject] = m_previousAdd;
        qtHookData[RemoveQObject] = m_previousRemove;
        s_self = nullptr;
    }

    // Qt's thread pools start and end their threads by their own clock (painting hands work to
    // one): emptied before each reading, so that every reading sees the same threads, none.
    void stopPoolThreads()
    {
        QList<QThreadPool*> pools;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (QObject* object : m_objects)
                if (auto* pool = qobject_cast<QThreadPool*>(object))
                    pools.append(pool);
        }
        for (QThreadPool* pool : pools)
            pool->waitForDone();
    }

    QMap<QByteArray, int> perClass() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QMap<QByteArray, int> counts;
        for (QObject* object : m_objects)
            ++counts[QByteArray(object->metaObject()->className())];
        return counts;
    }

private:
    enum { AddQObject = 3, RemoveQObject = 4 };

    static void added(QObject* object)
    {
        std::lock_guard<std::mutex> lock(s_self->m_mutex);
        s_self->m_objects.insert(object);
    }
    static void removed(QObject* object)
    {
        std::lock_guard<std::mutex> lock(s_self->m_mutex);
        s_self->m_objects.erase(object);
    }

    static inline LiveObjects* s_self = nullptr;
    mutable std::mutex m_mutex;
    std::unordered_set<QObject*> m_objects;
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};

// Installed before main: it sees the objects made before a test starts too.
LiveObjects& liveObjects()
{
    static LiveObjects live;
    return live;
}
const bool kLiveFromTheStart = (liveObjects(), true);

// The classes whose number of live objects changed, with the change.
QString changedCounts(const QMap<QByteArray, int>& before, const QMap<QByteArray, int>& after)
{
    QStringList lines;
    QMap<QByteArray, int> all = before;
    all.insert(after);
    for (auto it = all.begin(); it != all.end(); ++it) {
        const int change = after.value(it.key()) - before.value(it.key());
        if (change != 0)
            lines << QString::fromLatin1(it.key()) + QStringLiteral(" %1").arg(change);
    }
    return lines.join(QLatin1Char('\n'));
}

// A window of the working day and the tree leaf that creates it (none: the account window,
// reached through its menu item).
struct SoakWindow {
    const char* form;
    const char* createKey;
    const char* extension;
};

void PrintTo(const SoakWindow& window, std::ostream* out)
{
    *out << window.form;
}

const SoakWindow kWindows[] = {
    {"frmPressRelease", "PRC", ".prd"},
    {"frmArticle", "ABC", ".abd"},
    {"frmClassifiedAds", "CAC", ".cad"},
    {"frmAccountInformation", nullptr, nullptr},
};

constexpr int kWarmUp = 150;
constexpr int kRounds = 300;
// Single readings jitter by tens of KB (caches that fill and drain on Qt's own clock); what a
// showing leaves behind raises the lowest of several readings.
constexpr int kReadings = 10;
// A working day's round shows the four windows once each: together they stay under 64 KB.
constexpr qint64 kAllowedGrowth = 64 * 1024 / 4;

} // namespace

// A working day in less than a minute: each showing of a window gives back all it took.
class MemorySoak : public EditorTest, public ::testing::WithParamInterface<SoakWindow> {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        writePicture(QStringLiteral("Files/logo.png"), Qt::blue);
        signInState().gboolLoggedIn = true;
        signInState().gstrUserName = QStringLiteral("ann@x.org");
        signInState().gstrMemberID = QStringLiteral("M42");
        signInState().gstrFirstName = QStringLiteral("Ann");
        signInState().gvarLastName = QStringLiteral("Lee");
        signInState().gstrCompany = QStringLiteral("Acme");
        signInState().gstrLogoFileName = QStringLiteral("logo.png");
        frmAppMain& main = frmAppMain::instance();
        appMain::mnuAccountInfo()->setEnabled(true);
        // As small as the main window goes: each showing is still laid out and painted, title
        // bar included, at a fraction of the cost.
        main.widget()->resize(1, 1);
    }

    // An editor created from the tree menu, a title typed, saved under a new name and closed;
    // or the account window opened and closed. Then the seams' records cleared.
    void showOnce()
    {
        const SoakWindow& w = GetParam();
        ++m_number;
        if (w.createKey) {
            click(QString::fromLatin1(w.createKey));
            EditorForm& f = editor(QString::fromLatin1(w.form));
            paint(f);
            QTest::keyClicks(line(f, "Title"), QStringLiteral("Day %1").arg(m_number));
            const QString path = filesPath(QStringLiteral("%1-%2%3").arg(w.form).arg(m_number).arg(w.extension));
            pl::CommonDialogSeam::setNextPath(path);
            button(f, "Save")->click();
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            button(f, "Close")->click();
            ASSERT_FALSE(f.IsLoaded());
        } else {
            appMain::mnuAccountInfo()->trigger();
            frmAccountInformation& account = frmAccountInformation::instance();
            ASSERT_TRUE(account.Visible());
            paint(account);
            button(account, "Close")->click();
            ASSERT_FALSE(account.IsLoaded());
        }
        resetTestSeams();
        settle();
    }

    // Painted as on a screen: the loop may otherwise close the window before Qt's paint timer
    // has fired.
    static void paint(pl::Form& form)
    {
        ASSERT_TRUE(form.frame());
        form.frame()->repaint();
    }

    // The lowest heap reading over the next showings.
    qint64 heapFloor()
    {
        qint64 lowest = std::numeric_limits<qint64>::max();
        for (int i = 0; i < kReadings && !HasFatalFailure(); ++i) {
            showOnce();
            live.stopPoolThreads();
            lowest = std::min(lowest, heapInUse());
        }
        return lowest;
    }

    LiveObjects& live = liveObjects();
    int m_number = 0;
};

TEST_P(MemorySoak, ThreeHundredShowingsAfterAWarmUpLeaveTheHeapAsItWas)
{
    if (!heapCountIsTrue())
        GTEST_SKIP() << "glibc's thread caches are on: run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
    for (int i = 0; i < kWarmUp && !HasFatalFailure(); ++i)
        showOnce();
    const qint64 heapBefore = heapFloor();
    const QMap<QByteArray, int> objectsBefore = live.perClass();
    for (int i = 0; i < kRounds - kReadings && !HasFatalFailure(); ++i)
        showOnce();
    const qint64 heapAfter = heapFloor();
    const QMap<QByteArray, int> objectsAfter = live.perClass();
    if (HasFatalFailure())
        return;

    std::printf("%s: heap in use after the warm-up %lld bytes, after %d more showings %lld bytes (%+lld)\n",
                GetParam().form, static_cast<long long>(heapBefore), kRounds, static_cast<long long>(heapAfter),
                static_cast<long long>(heapAfter - heapBefore));
    EXPECT_EQ(changedCounts(objectsBefore, objectsAfter), QString()) << "live objects per class changed";
    EXPECT_LT(heapAfter - heapBefore, kAllowedGrowth) << "bytes left behind by " << kRounds << " showings";
}

INSTANTIATE_TEST_SUITE_P(EachWindow, MemorySoak, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<SoakWindow>& info) { return std::string(info.param.form); });
