#include "frmClassifiedAds.h"

#include "contactblock.h"
#include "platform/msgbox.h"
#include "services/countries.h"
#include "services/modPelmor.h"
#include "services/modWinInet.h"
#include "services/session.h"
#include "ui_frmClassifiedAds.h"

namespace {

EditorKind classifiedAdsKind()
{
    EditorKind kind;
    kind.name = QStringLiteral("Classified Ads");
    kind.activateStatus = QStringLiteral("Classified Ads");
    kind.extension = QStringLiteral(".cad");
    kind.templateName = QStringLiteral("pelmorca.cad");
    return kind;
}

} // namespace

frmClassifiedAds::frmClassifiedAds()
    : UiForm(classifiedAdsKind())
{
}

void frmClassifiedAds::controlsCreated(QWidget*)
{
    const ContactBlock* contact = ui->contactBlock;
    Controls c = sharedControls(ui->picHeader, ui->contactBlock, ui->Category, ui->Title);
    ui->Currency->addItems({QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("EUR")});
    ui->AdCountry->addItems(countryList());
    ui->Currency->setCurrentIndex(-1);
    ui->AdCountry->setCurrentIndex(-1);
    c.clearedByNew = {ui->Category,
                      ui->Currency,
                      ui->AdCountry,
                      ui->Title,
                      ui->Description,
                      ui->Price,
                      ui->Address1,
                      ui->Address2,
                      ui->City,
                      ui->ZipCode,
                      ui->MetaKeyword,
                      ui->MetaDescription,
                      ui->Picture1FileName,
                      ui->Picture2FileName,
                      ui->Picture3FileName,
                      ui->Picture1,
                      ui->Picture2,
                      ui->Picture3,
                      contact->Country,
                      contact->AuthorName,
                      contact->Position,
                      contact->Company,
                      contact->Email,
                      contact->Website,
                      contact->ContactNumber,
                      contact->LogoFileName,
                      contact->Logo};
    c.contentTests = {ui->Category, ui->Title, ui->Price, ui->AdCountry};
    // The owner is written but never read; the open reads the pictures before the contact
    // block, the save writes them last.
    const ElementText plain = ElementText::Plain;
    const ElementText cdata = ElementText::CData;
    // clang-format off
    c.elements = {
        // element       control                 text   read write
        {"memberid",     nullptr,                cdata, 0,   1},
        {"category",     ui->Category,           plain, 1,   2},
        {"title",        ui->Title,              cdata, 2,   3},
        {"description",  ui->Description,        cdata, 3,   4},
        {"price",        ui->Price,              plain, 4,   5},
        {"address1",     ui->Address1,           plain, 5,   7},
        {"address2",     ui->Address2,           plain, 6,   8},
        {"currency",     ui->Currency,           plain, 7,   6},
        {"adcountry",    ui->AdCountry,          plain, 8,   9},
        {"city",         ui->City,               plain, 9,   10},
        {"zipcode",      ui->ZipCode,            plain, 10,  11},
        {"mkeyword",     ui->MetaKeyword,        plain, 11,  12},
        {"mdescription", ui->MetaDescription,    plain, 12,  13},
        {"picture1",     ui->Picture1FileName,   plain, 13,  20, ui->Picture1},
        {"picture2",     ui->Picture2FileName,   plain, 14,  21, ui->Picture2},
        {"picture3",     ui->Picture3FileName,   plain, 15,  22, ui->Picture3},
        {"contactname",  contact->AuthorName,    plain, 16,  14},
        {"position",     contact->Position,      plain, 17,  15},
        {"company",      contact->Company,       cdata, 18,  16},
        {"email",        contact->Email,         plain, 19,  17},
        {"country",      contact->Country,       plain, 20,  18},
        {"contactno",    contact->ContactNumber, plain, 21,  19},
    };
    // clang-format on
    bindControls(c);

    connect(ui->OpenPicture1, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture1_Click);
    connect(ui->OpenPicture2, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture2_Click);
    connect(ui->OpenPicture3, &QPushButton::clicked, this, &frmClassifiedAds::OpenPicture3_Click);
    connect(ui->ClearPicture1, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture1_Click);
    connect(ui->ClearPicture2, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture2_Click);
    connect(ui->ClearPicture3, &QPushButton::clicked, this, &frmClassifiedAds::ClearPicture3_Click);
}

void frmClassifiedAds::openRest(const std::function<void(const std::function<void()>&)>& resumeOnFileNotFound)
{
    // The logo is not part of the ad: the open only refreshes the picture of the name shown.
    resumeOnFileNotFound([this] { showPictureOf(ui->contactBlock->LogoFileName, ui->contactBlock->Logo); });
}

void frmClassifiedAds::OpenPicture1_Click()
{
    choosePicture(ui->Picture1FileName, ui->Picture1, QStringLiteral("OpenPicture1_Click"));
}

void frmClassifiedAds::OpenPicture2_Click()
{
    choosePicture(ui->Picture2FileName, ui->Picture2, QStringLiteral("OpenPicture2_Click"));
}

void frmClassifiedAds::OpenPicture3_Click()
{
    choosePicture(ui->Picture3FileName, ui->Picture3, QStringLiteral("OpenPicture3_Click"));
}

void frmClassifiedAds::ClearPicture1_Click()
{
    clearPicture(ui->Picture1FileName, ui->Picture1);
}

void frmClassifiedAds::ClearPicture2_Click()
{
    clearPicture(ui->Picture2FileName, ui->Picture2);
}

void frmClassifiedAds::ClearPicture3_Click()
{
    clearPicture(ui->Picture3FileName, ui->Picture3);
}

void frmClassifiedAds::mUploadDocument()
{
    const auto failed = [](const QString& status) {
        setStatus(status);
        pl::MsgBox(QStringLiteral("An error has been encountered during uploading."), pl::MsgBoxButtons::OkOnly,
                   pl::MsgBoxIcon::Information, gstrAppTitle);
    };
    // The names are taken now: the window may be closed while a file is on its way.
    const QString logo = ui->contactBlock->LogoFileName->text();
    const QStringList pictures{ui->Picture1FileName->text(), ui->Picture2FileName->text(),
                               ui->Picture3FileName->text()};

    setStatus(QStringLiteral("Uploading file..."));
    if (!gboolFTPUpload(mstrFileToOpen, mstrMemberID, true))
        return;
    if (!Trim(logo).isEmpty()) {
        setStatus(QStringLiteral("Uploading logo..."));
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
        setStatus(QStringLiteral("Uploading picture ") + number + QStringLiteral("..."));
        if (!gboolFTPUpload(pictures.at(i), mstrMemberID, false)) {
            failed(QStringLiteral("An error has been encountered during uploading of picture ") + number
                   + QStringLiteral("."));
            return;
        }
    }
    uploadCompleted();
}
