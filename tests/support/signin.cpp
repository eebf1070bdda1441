#include "apptest.h"

#include "services/modPelmor.h"

void ResetSignInState()
{
    gboolLoggedIn = false;
    for (QString* text : {&gstrUserName, &gstrMemberID, &gstrFirstName, &gstrCountry, &gstrPosition, &gstrCompany,
                          &gstrAboutUs, &gstrLogoFileName, &gstrWebsite, &gstrContactNumber})
        text->clear();
    gvarLastName = QVariant();
}
