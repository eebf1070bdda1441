#include "registereditors.h"

#include "frmArticle.h"
#include "frmClassifiedAds.h"
#include "frmPressRelease.h"

void RegisterEditorForms()
{
    pl::Forms::registerForm(QStringLiteral("frmPressRelease"), [] { return new frmPressRelease; });
    pl::Forms::registerForm(QStringLiteral("frmArticle"), [] { return new frmArticle; });
    pl::Forms::registerForm(QStringLiteral("frmClassifiedAds"), [] { return new frmClassifiedAds; });
}
