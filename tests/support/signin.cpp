#include "apptest.h"

#include "services/modPelmor.h"
#include "services/modWinInet.h"
#include "services/transfermodule.h"

void resetSignInState()
{
    gboolLoggedIn = false;
    for (QString* text : {&gstrUserName, &gstrMemberID, &gstrFirstName, &gstrCountry, &gstrPosition, &gstrCompany,
                          &gstrAboutUs, &gstrLogoFileName, &gstrWebsite, &gstrContactNumber})
        text->clear();
    gvarLastName = QVariant();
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
