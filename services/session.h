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

// The member's session: the sign-in state, the status line, and what the windows report to the
// main window or ask of it. The main window listens and sets its own strip, menus, panel and tree;
// no other window reaches it. One instance for the life of the program.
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

    // The program-wide status line.
    void setStatus(const QString& text);

    // What the windows report: the main window's menus, panel and tree follow.
    void reportEditorActivated();
    void reportEditorUnloaded();
    void reportStartWindowActivated();
    void reportWorkingOffline();
    // The start window closed other than by Exit: the main window is handed over for work.
    void reportStartWindowClosed();
    // Before the splash unloads, whichever way it ends.
    void reportSplashEnded();

    // What they ask of it: back to the start window (panel closed, every other window hidden),
    // and the end of the program.
    void requestStartWindow();
    void requestExit();

signals:
    void signedIn();
    void signedOut();
    void statusChanged(const QString& text);
    void editorActivated();
    void editorUnloaded();
    void startWindowActivated();
    void workingOffline();
    void startWindowClosed();
    void splashEnded();
    void startWindowRequested();
    void exitRequested();

private:
    Session() = default;

    SignInState m_state;
};

// The status line's text, written by every window: Session::instance().setStatus(text).
void setStatus(const QString& text);
