#include "support/apptest.h"
#include "support/signin.h"

#include "services/session.h"

#include <QSignalSpy>

// What the main window learns of the sign-in rests on these: it shows "LOGGED IN" on signedIn and
// "NOT LOGGED IN" on signedOut, and nothing else moves its login label.
class SessionState : public AppTest { };

TEST_F(SessionState, ASignInReplacesTheWholeStateAndSaysSo)
{
    signInState().gstrCompany = QStringLiteral("Old & Co");
    Session& session = Session::instance();
    QSignalSpy signedIn(&session, &Session::signedIn);
    SignInState reply;
    reply.gstrUserName = QStringLiteral(" ann@x.org ");
    reply.gstrMemberID = QStringLiteral("M42");
    reply.gvarLastName = QStringLiteral("Lee");
    session.signIn(reply);
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_TRUE(session.state().gboolLoggedIn);
    EXPECT_EQ(session.state().gstrUserName, QStringLiteral(" ann@x.org "));
    EXPECT_EQ(session.state().gstrMemberID, QStringLiteral("M42"));
    EXPECT_EQ(session.state().gvarLastName, QVariant(QStringLiteral("Lee")));
    EXPECT_TRUE(session.state().gstrCompany.isEmpty()) << "a profile field the reply left empty is empty";
}

TEST_F(SessionState, ASignOutKeepsTheProfileAndARefusalSaysNothing)
{
    Session& session = Session::instance();
    SignInState member;
    member.gstrUserName = QStringLiteral("ann@x.org");
    member.gstrMemberID = QStringLiteral("M42");
    member.gstrFirstName = QStringLiteral("Ann");
    member.gstrLogoFileName = QStringLiteral("logo.png");
    session.signIn(member);
    QSignalSpy signedIn(&session, &Session::signedIn);
    QSignalSpy signedOut(&session, &Session::signedOut);

    // A sign-in refused ("2" or "3") lowers the flag alone: the strip keeps "LOGGED IN".
    session.refuseSignIn();
    EXPECT_FALSE(session.state().gboolLoggedIn);
    EXPECT_EQ(session.state().gstrMemberID, QStringLiteral("M42"));
    EXPECT_EQ(signedIn.count() + signedOut.count(), 0);

    session.signOut();
    EXPECT_EQ(signedOut.count(), 1);
    EXPECT_FALSE(session.state().gboolLoggedIn);
    EXPECT_TRUE(session.state().gstrMemberID.isEmpty());
    EXPECT_EQ(session.state().gstrUserName, QStringLiteral("Pelmor"));
    EXPECT_EQ(session.state().gstrFirstName, QStringLiteral("Ann"));
    EXPECT_EQ(session.state().gstrLogoFileName, QStringLiteral("logo.png"));
}
