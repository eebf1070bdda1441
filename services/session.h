#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The member's sign-in state, under the names the program was designed with.
struct SignInState {
    bool gboolLoggedIn = false;
    // The e-mail typed at sign-in; "Pelmor" after a sign-out.
    QString gstrUserName;
    // Also loaded from the settings at start-up.
    QString gstrMemberID;
    QString gstrFirstName;
    QVariant gvarLastName;
    QString gstrCountry;
    QString gstrPosition;
    QString gstrCompany;
    QString gstrAboutUs;
    // A file name in Files.
    QString gstrLogoFileName;
    QString gstrWebsite;
    QString gstrContactNumber;
};

// The member's session: the sign-in state, written only by the sign-in, the sign-out and the
// settings loader. One instance for the life of the program.
class Session : public QObject {
    Q_OBJECT

public:
    static Session& instance();

    const SignInState& state() const { return m_state; }

    // The sign-in's result "1": the whole state from the reply, signed in.
    void signIn(const SignInState& state);
    // The sign-in's refusals lower the flag alone: the strip and the tree keep what they show.
    void refuseSignIn();
    // Local, no request: the flag down, the member id empty, the user name "Pelmor". The profile
    // stays.
    void signOut();
    // The settings loader at start-up.
    void setMemberID(const QString& memberID);
    // The tests put a state in place without signalling, as the module variables once were.
    SignInState& stateForTesting() { return m_state; }

signals:
    void signedIn();
    void signedOut();

private:
    Session() = default;

    SignInState m_state;
};
