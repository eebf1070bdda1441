#include "documenteditors.h"

#include "frmArticle.h"
#include "frmClassifiedAds.h"
#include "frmPressRelease.h"

void addDocumentEditors()
{
    pl::Forms::add<frmPressRelease>();
    pl::Forms::add<frmArticle>();
    pl::Forms::add<frmClassifiedAds>();
}

DocumentEditor& documentEditor(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::PressRelease:
        return frmPressRelease::instance();
    case DocumentKind::Article:
        return frmArticle::instance();
    case DocumentKind::ClassifiedAds:
        return frmClassifiedAds::instance();
    }
    Q_UNREACHABLE();
}
