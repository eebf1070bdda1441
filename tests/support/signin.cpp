#include "signin.h"

#include "apptest.h"

#include "services/modWinInet.h"

SignInState& signInState()
{
    return Session::instance().stateForTesting();
}

void resetSignInState()
{
    signInState() = SignInState();
}

void resetServicesSeams()
{
    setFtpPortForTesting(0);
    setFtpTimeoutsForTesting(0, 0);
}
