#include "shell/frmAppMain.h"
#include "shell/frmSplash.h"

#include "platform/form.h"
#include "services/modPelmor.h"
#include "support/apptest.h"
#include "support/mainwindow.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class Splash : public AppTest {
protected:
    // The program's start: the main window's first activation runs the splash, then shows the
    // start window (modal windows return at once in tests).
    void SetUp() override
    {
        AppTest::SetUp();
        frmAppMain::instance().Show();
    }

    static pl::Form* splash() { return pl::Forms::find(QStringLiteral("frmSplash")); }
    static bool splashLoaded() { return splash() && splash()->IsLoaded(); }
    static QLabel* Status() { return splash()->widget()->findChild<QLabel*>(QStringLiteral("Status")); }
    static QString strip() { return appMain::lblStatus()->text(); }
    static bool startupShown()
    {
        pl::Form* startup = pl::Forms::find(QStringLiteral("frmStartup"));
        return startup && startup->Visible();
    }
};

} // namespace

TEST_F(Splash, SixStagesOnItsTimerThenReady)
{
    ASSERT_TRUE(splashLoaded());
    frmSplash& form = frmSplash::instance();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.widget()->isModal());
    EXPECT_TRUE(startupShown());
    QTimer* starter = form.widget()->findChild<QTimer*>(QStringLiteral("Starter"));
    ASSERT_NE(starter, nullptr);
    EXPECT_TRUE(starter->isActive());
    EXPECT_EQ(starter->interval(), 500);
    EXPECT_EQ(Status()->text(), QStringLiteral("Starting program..."));
    EXPECT_EQ(strip(), QStringLiteral("Ready"));
    // The stages are stepped by hand below: the real timer, whose tick may come due in any yield of
    // a slow run, would step them too.
    starter->stop();

    const QStringList stages{QStringLiteral("Starting program..."), QStringLiteral("Allocating memory space..."),
                             QStringLiteral("Preparing file formats..."),
                             QStringLiteral("Checking network devices and internet connection..."),
                             QStringLiteral("Activating GI...")};
    for (const QString& text : stages) {
        form.Starter_Timer();
        EXPECT_EQ(Status()->text(), text);
        EXPECT_EQ(strip(), QStringLiteral("Starting program...")) << "only the first text goes to the strip";
    }
    form.Starter_Timer();
    EXPECT_FALSE(splashLoaded());
    EXPECT_EQ(strip(), QStringLiteral("Ready"));

    // Later activations show neither window again.
    pl::Forms::find(QStringLiteral("frmStartup"))->Hide();
    frmAppMain::instance().MDIForm_Activate();
    EXPECT_FALSE(splashLoaded());
    EXPECT_FALSE(startupShown());
}

TEST_F(Splash, TheRealTimerClosesItInAboutThreeSeconds)
{
    ASSERT_TRUE(splashLoaded());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([] { return !splashLoaded(); }, 6000));
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_EQ(strip(), QStringLiteral("Ready"));
}

TEST_F(Splash, ADoubleClickSkipsTheRestAndLeavesTheStrip)
{
    struct Case {
        int ticks;
        const char* strip;
    };
    for (const Case& c : {Case{2, "Starting program..."}, Case{0, "Ready"}}) {
        if (!splashLoaded()) {
            // Run the program's start once more.
            pl::Forms::reset();
            settle();
            frmAppMain::instance().Show();
        }
        ASSERT_TRUE(splashLoaded());
        frmSplash& form = frmSplash::instance();
        for (int i = 0; i < c.ticks; ++i)
            form.Starter_Timer();
        // On the label the double-click is not the window's.
        QTest::mouseDClick(Status(), Qt::LeftButton);
        ASSERT_TRUE(splashLoaded());
        QTest::mouseDClick(form.widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(splashLoaded()) << c.ticks;
        EXPECT_EQ(strip(), QString::fromLatin1(c.strip));
        EXPECT_TRUE(startupShown());
        frmAppMain::instance().MDIForm_Activate();
        EXPECT_FALSE(splashLoaded()) << "Splashed was set";
    }
}
