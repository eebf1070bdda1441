#include "registerforms.h"

#include "frmAbout.h"
#include "frmAppMain.h"
#include "frmFeedbacks.h"
#include "frmSocialNetworkAccounts.h"

void RegisterShellForms()
{
    pl::Forms::registerForm(QStringLiteral("frmAppMain"), [] { return new frmAppMain; });
    pl::Forms::registerForm(QStringLiteral("frmFeedbacks"), [] { return new frmFeedbacks; });
    pl::Forms::registerForm(QStringLiteral("frmSocialNetworkAccounts"), [] { return new frmSocialNetworkAccounts; });
    pl::Forms::registerForm(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
