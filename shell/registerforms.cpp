#include "registerforms.h"

#include "frmAbout.h"
#include "frmAccountInformation.h"
#include "frmAppMain.h"
#include "frmChangePassword.h"
#include "frmFeedbacks.h"
#include "frmSocialNetworkAccounts.h"
#include "frmSplash.h"
#include "frmStartup.h"

void RegisterShellForms()
{
    pl::Forms::registerForm(QStringLiteral("frmAppMain"), [] { return new frmAppMain; });
    pl::Forms::registerForm(QStringLiteral("frmAccountInformation"), [] { return new frmAccountInformation; });
    pl::Forms::registerForm(QStringLiteral("frmChangePassword"), [] { return new frmChangePassword; });
    pl::Forms::registerForm(QStringLiteral("frmFeedbacks"), [] { return new frmFeedbacks; });
    pl::Forms::registerForm(QStringLiteral("frmSocialNetworkAccounts"), [] { return new frmSocialNetworkAccounts; });
    pl::Forms::registerForm(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    pl::Forms::registerForm(QStringLiteral("frmSplash"), [] { return new frmSplash; });
    pl::Forms::registerForm(QStringLiteral("frmStartup"), [] { return new frmStartup; });
}
