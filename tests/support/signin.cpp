#include "signin.h"

#include "apptest.h"

#include "services/modWinInet.h"
#include "services/transfermodule.h"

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
    // Pointing the transfer module back at its place forgets what was loaded: only when a test moved it.
    static const QString modulePath = transferModulePath();
    if (transferModulePath() != modulePath)
        setTransferModulePathForTesting({});
}
