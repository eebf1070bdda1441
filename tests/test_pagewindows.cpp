#include "support/apptest.h"
#include "support/signin.h"

#include "platform/form.h"
#include "platform/screen.h"
#include "services/modPelmor.h"
#include "services/serviceaddress.h"
#include "shell/frmAbout.h"
#include "shell/frmAppMain.h"
#include "shell/frmFeedbacks.h"
#include "shell/frmSocialNetworkAccounts.h"
#include "shell/pagebrowser.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Stands in for the page module: records every navigation.
class FakeBrowser : public QWidget, public PageBrowser {
public:
    FakeBrowser(QWidget* parent, QStringList* log)
        : QWidget(parent)
        , m_log(log)
    {
    }
    QWidget* widget() override { return this; }
    void navigate(const QUrl& url) override
    {
        m_url = url;
        m_log->append(url.toString(QUrl::FullyEncoded));
    }
    QUrl currentUrl() const override { return m_url; }

private:
    QStringList* m_log;
    QUrl m_url;
};

class FakeFactory : public PageBrowserFactory {
public:
    PageBrowser* createBrowser(QWidget* parent) override { return new FakeBrowser(parent, &navigations); }
    QStringList navigations;
};

const QString kBase = QStringLiteral("http://127.0.0.1:9/");

// A member id with characters that must not reach the service raw.
const QString kMemberId = QStringLiteral("M 7&x=é");
const QString kEncodedId = QStringLiteral("M%207%26x%3D%C3%A9");

} // namespace

class PageWindows : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setPageBrowserFactoryForTesting(&factory);
        setServiceBaseForTesting(kBase);
        showMainWindow();
        signInState().gstrMemberID = kMemberId;
        signInState().gboolLoggedIn = true;
    }

    FakeFactory factory;
};

TEST_F(PageWindows, OpenAtTheirPlaceWithCaptionHeadingAndClose)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* heading;
        void (frmAppMain::*open)();
    };
    const Case cases[] = {
        {"frmFeedbacks", "Feedbacks", "Customer Feedback", &frmAppMain::mnuFeedback_Click},
        {"frmSocialNetworkAccounts", "Social Network Accounts", "Social Network Accounts", &frmAppMain::mnuSNA_Click},
    };
    for (const Case& c : cases) {
        (frmAppMain::instance().*c.open)();
        pl::Form* form = pl::Forms::find(QString::fromLatin1(c.name));
        ASSERT_TRUE(form && form->Visible()) << c.name;
        EXPECT_EQ(form->Caption(), QString::fromLatin1(c.caption));
        auto* heading = form->widget()->findChild<QLabel*>(QStringLiteral("Heading"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QString::fromLatin1(c.heading));
        EXPECT_EQ(form->frame()->pos(), QPoint(pl::pixelsX(500), pl::pixelsY(500))) << c.name;
        EXPECT_EQ(form->pos(), pl::pointFromTwips(500, 500)) << c.name;

        auto* close = form->widget()->findChild<QPushButton*>(QStringLiteral("Close"));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->text(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(form->IsLoaded()) << c.name;
    }
}

TEST_F(PageWindows, EveryActivationRequestsThePageAgain)
{
    frmAppMain& main = frmAppMain::instance();
    const QString feedback = kBase + QStringLiteral("feedback.php?memid=") + kEncodedId;
    const QString social = kBase + QStringLiteral("social-accounts.php?memid=") + kEncodedId;

    main.mnuFeedback_Click();
    EXPECT_EQ(factory.navigations, QStringList{feedback});

    main.mnuSNA_Click();
    main.mnuFeedback_Click(); // back to the page window: brought to front and activated
    EXPECT_EQ(factory.navigations, (QStringList{feedback, social, feedback}));

    main.mnuFeedback_Click(); // already in front: no activation, no request
    EXPECT_EQ(factory.navigations.size(), 3);

    // Hidden at sign-out; another member signs in and reopens it: that member's page.
    main.mCloseAllChildForms();
    signInState().gstrMemberID = QStringLiteral("42");
    main.mnuFeedback_Click();
    ASSERT_EQ(factory.navigations.size(), 4);
    EXPECT_EQ(factory.navigations.last(), kBase + QStringLiteral("feedback.php?memid=42"));
    EXPECT_EQ(frmFeedbacks::instance().wbSocialNetwork()->currentUrl(), QUrl(factory.navigations.last()));

    // After Close the next opening loads a fresh window, which asks for its page again.
    frmFeedbacks::instance().Close_Click();
    main.mnuFeedback_Click();
    EXPECT_EQ(factory.navigations.size(), 5);
}

TEST_F(PageWindows, WithoutThePageModuleAMessageStandsInPlace)
{
    setPageBrowserFactoryForTesting(nullptr);
    setPageBrowserModulePathForTesting(appPath() + QStringLiteral("/plugins/none"));
    frmAppMain& main = frmAppMain::instance();
    main.mnuSNA_Click();
    frmSocialNetworkAccounts& window = frmSocialNetworkAccounts::instance();
    ASSERT_TRUE(window.Visible());
    EXPECT_EQ(window.wbSocialNetwork(), nullptr);
    auto* message = window.widget()->findChild<QLabel*>(QStringLiteral("lblNoBrowser"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("The page cannot be shown")));
    main.mnuFeedback_Click();
    main.mnuSNA_Click(); // activation without a browser does nothing
    window.Close_Click();
    EXPECT_FALSE(window.IsLoaded());
}

TEST_F(PageWindows, TheAboutBoxIsModalUntilOK)
{
    frmAppMain::instance().mnuAbout_Click();
    frmAbout& about = frmAbout::instance();
    ASSERT_TRUE(about.Visible());
    EXPECT_EQ(QApplication::activeModalWidget(), about.widget());
    auto* artwork = about.widget()->findChild<QLabel*>(QStringLiteral("imgArtwork"));
    ASSERT_TRUE(artwork);
    EXPECT_FALSE(artwork->pixmap().isNull());

    auto* ok = about.widget()->findChild<QPushButton*>(QStringLiteral("OK"));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about.IsLoaded());
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Opens in any sign-in state.
    signInState().gboolLoggedIn = false;
    frmAppMain::instance().mnuAbout_Click();
    EXPECT_TRUE(about.Visible());
    about.OK_Click();
}
