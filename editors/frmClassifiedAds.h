#pragma once

#include "editorform.h"

namespace Ui {
class frmClassifiedAds;
}

// The classified-ads editor (.cad documents): the ad's price, currency, address and three
// pictures; no link pairs, and the owner is never read from the file.
class frmClassifiedAds : public pl::UiForm<frmClassifiedAds, Ui::frmClassifiedAds, EditorForm> {
    Q_OBJECT

public:
    frmClassifiedAds();

    // Handlers.
    void OpenPicture1_Click();
    void OpenPicture2_Click();
    void OpenPicture3_Click();
    void ClearPicture1_Click();
    void ClearPicture2_Click();
    void ClearPicture3_Click();

protected:
    void controlsCreated(QWidget*) override;
    void openRest(const std::function<void(const std::function<void()>&)>& resumeOnFileNotFound) override;
    void mUploadDocument() override;
};
