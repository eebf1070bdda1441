#include "apptest.h"

#include "services/modPelmor.h"
#include "services/modWinInet.h"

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
}
