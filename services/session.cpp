#include "session.h"

Session& Session::instance()
{
    static Session session;
    return session;
}

void Session::signIn(const SignInState& state)
{
    m_state = state;
    m_state.gboolLoggedIn = true;
    emit signedIn();
}

void Session::refuseSignIn()
{
    m_state.gboolLoggedIn = false;
}

void Session::signOut()
{
    m_state.gboolLoggedIn = false;
    m_state.gstrMemberID.clear();
    m_state.gstrUserName = QStringLiteral("Pelmor");
    emit signedOut();
}

void Session::setMemberID(const QString& memberID)
{
    m_state.gstrMemberID = memberID;
}

void Session::setStatus(const QString& text)
{
    emit statusChanged(text);
}

void Session::reportEditorActivated()
{
    emit editorActivated();
}

void Session::reportEditorUnloaded()
{
    emit editorUnloaded();
}

void Session::reportStartWindowActivated()
{
    emit startWindowActivated();
}

void Session::reportWorkingOffline()
{
    emit workingOffline();
}

void Session::reportStartWindowClosed()
{
    emit startWindowClosed();
}

void Session::reportSplashEnded()
{
    emit splashEnded();
}

void Session::requestStartWindow()
{
    emit startWindowRequested();
}

void Session::requestExit()
{
    emit exitRequested();
}

void setStatus(const QString& text)
{
    Session::instance().setStatus(text);
}
