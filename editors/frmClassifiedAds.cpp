#include "frmClassifiedAds.h"

#include "services/countries.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"
#include "shell/frmAppMain.h"
#include "platform/msgbox.h"
#include "ui_frmClassifiedAds.h"

namespace {

EditorKind ClassifiedAdsKind()
{
    const long dialogFlags =
        pl::cdlOFNLongNames | pl::cdlOFNExplorer | pl::cdlOFNFileMustExist | pl::cdlOFNHideReadOnly;
    EditorKind kind;
    kind.activateStatus = QStringLiteral("Classified Ads");
    kind.newCaption = QStringLiteral("Classified Ads - New Classified Ads");
    kind.newStatus = QStringLiteral("Creating classified ads...");
    kind.captionPrefix = QStringLiteral("Classified Ads - ");
    kind.extension = QStringLiteral(".cad");
    kind.templateName = QStringLiteral("pelmorca.cad");
    kind.openTitle = QStringLiteral("Open Classified Ads");
    kind.filter = QStringLiteral("Classified Ads File (*.cad)|*.cad");
    kind.openFlags = dialogFlags;
    kind.saveTitle = QStringLiteral("Save Classified Ads");
    kind.pictureFlags = dialogFlags;
    kind.readsOwner = false;
    kind.openOrder = QStringList{"category", "title", "description", "price", "address1", "address2", "currency",
                                 "adcountry", "city", "zipcode", "mkeyword", "mdescription", "picture1",
                                 "picture2", "picture3", "contactname", "position", "company", "email", "country",
                                 "contactno"};
    kind.saveOrder = QStringList{"memberid", "category", "title", "description", "price", "currency", "address1",
                                 "address2", "adcountry", "city", "zipcode", "mkeyword", "mdescription",
                                 "contactname", "position", "company", "email", "country", "contactno",
                                 "picture1", "picture2", "picture3"};
    kind.cdataElements = QStringList{"memberid", "title", "description", "company"};
    return kind;
}

} // namespace

frmClassifiedAds::frmClassifiedAds()
    : UiForm(ClassifiedAdsKind())
{
}

void frmClassifiedAds::ControlsCreated(QWidget*)
{
    Controls c = SharedEditorControls(ui.get());
    ui->Currency->addItems({QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("EUR")});
    ui->AdCountry->addItems(CountryList());
    ui->Currency->setCurrentIndex(-1);
    ui->AdCountry->setCurrentIndex(-1);
    c.elements = {
        {QStringLiteral("category"), ui->Category},     {QStringLiteral("title"), ui->Title},
        {QStringLiteral("description"), ui->Description}, {QStringLiteral("price"), ui->Price},
        {QStringLiteral("currency"), ui->Currency},     {QStringLiteral("address1"), ui->Address1},
        {QStringLiteral("address2"), ui->Address2},     {QStringLiteral("adcountry"), ui->AdCountry},
        {QStringLiteral("city"), ui->City},             {QStringLiteral("zipcode"), ui->ZipCode},
        {QStringLiteral("mkeyword"), ui->MetaKeyword},  {QStringLiteral("mdescription"), ui->MetaDescription},
        {QStringLiteral("picture1"), ui->Picture1FileName}, {QStringLiteral("picture2"), ui->Picture2FileName},
        {QStringLiteral("picture3"), ui->Picture3FileName}, {QStringLiteral("contactname"), ui->AuthorName},
        {QStringLiteral("position"), ui->Position},     {QStringLiteral("company"), ui->Company},
        {QStringLiteral("email"), ui->Email},           {QStringLiteral("country"), ui->Country},
        {QStringLiteral("contactno"), ui->ContactNumber},
    };
    c.pictures = {{QStringLiteral("picture1"), ui->Picture1},
                  {QStringLiteral("picture2"), ui->Picture2},
                  {QStringLiteral("picture3"), ui->Picture3}};
    c.clearedByNew = {ui->Category,         ui->Currency,         ui->AdCountry,        ui->Title,
                      ui->Description,      ui->Price,            ui->Address1,         ui->Address2,
                      ui->City,             ui->ZipCode,          ui->MetaKeyword,      ui->MetaDescription,
                      ui->Picture1FileName, ui->Picture2FileName, ui->Picture3FileName, ui->Picture1,
                      ui->Picture2,         ui->Picture3,         ui->Country,          ui->AuthorName,
                      ui->Position,         ui->Company,          ui->Email,            ui->Website,
                      ui->ContactNumber,    ui->LogoFileName,     ui->Logo};
    c.contentTests = {ui->Category, ui->Title, ui->Price, ui->AdCountry};
    bindControls(c);

    connect(ui->OpenPicture1, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture1_Click);
    connect(ui->OpenPicture2, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture2_Click);
    connect(ui->OpenPicture3, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture3_Click);
    connect(ui->ClearPicture1, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture1_Click);
    connect(ui->ClearPicture2, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture2_Click);
    connect(ui->ClearPicture3, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture3_Click);
}

void frmClassifiedAds::mOpenRest(const std::function<void(const std::function<void()>&)>& resumeOnFileNotFound)
{
    // The logo is not part of the ad: the open only refreshes the picture of the name shown.
    resumeOnFileNotFound([this] { mShowPictureOf(ui->LogoFileName, ui->Logo); });
}

void frmClassifiedAds::OpenPicture1_Click()
{
    mChoosePicture(ui->Picture1FileName, ui->Picture1, QStringLiteral("OpenPicture1_Click"));
}

void frmClassifiedAds::OpenPicture2_Click()
{
    mChoosePicture(ui->Picture2FileName, ui->Picture2, QStringLiteral("OpenPicture2_Click"));
}

void frmClassifiedAds::OpenPicture3_Click()
{
    mChoosePicture(ui->Picture3FileName, ui->Picture3, QStringLiteral("OpenPicture3_Click"));
}

void frmClassifiedAds::ClearPicture1_Click()
{
    mClearPicture(ui->Picture1FileName, ui->Picture1);
}

void frmClassifiedAds::ClearPicture2_Click()
{
    mClearPicture(ui->Picture2FileName, ui->Picture2);
}

void frmClassifiedAds::ClearPicture3_Click()
{
    mClearPicture(ui->Picture3FileName, ui->Picture3);
}

void frmClassifiedAds::mUploadDocument()
{
    const auto failed = [](const QString& status) {
        SetStatus(status);
        pl::MsgBox(QStringLiteral("An error has been encountered during uploading."), pl::vbOKOnly | pl::vbInformation,
                   gstrAppTitle);
    };
    // The names are taken now: the window may be closed while a file is on its way.
    const QString logo = ui->LogoFileName->text();
    const QStringList pictures{ui->Picture1FileName->text(), ui->Picture2FileName->text(),
                               ui->Picture3FileName->text()};

    SetStatus(QStringLiteral("Uploading file..."));
    if (!gboolFTPUpload(mstrFileToOpen, mstrMemberID, true))
        return;
    if (!Trim(logo).isEmpty()) {
        SetStatus(QStringLiteral("Uploading logo..."));
        if (!gboolFTPUpload(logo, mstrMemberID, false)) {
            failed(QStringLiteral("An error has been encountered during uploading of the logo."));
            return;
        }
    }
    for (int i = 0; i < pictures.size(); ++i) {
        // Blanks count here: only an empty name is skipped.
        if (pictures.at(i).isEmpty())
            continue;
        const QString number = QString::number(i + 1);
        SetStatus(QStringLiteral("Uploading picture ") + number + QStringLiteral("..."));
        if (!gboolFTPUpload(pictures.at(i), mstrMemberID, false)) {
            failed(QStringLiteral("An error has been encountered during uploading of picture ") + number
                   + QStringLiteral("."));
            return;
        }
    }
    uploadCompleted();
}
