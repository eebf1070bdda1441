#include "frmAccountInformation.h"

#include "ui_frmAccountInformation.h"
#include "wsexchange.h"

#include "platform/apppath.h"
#include "platform/commondialog.h"
#include "platform/controlevents.h"
#include "platform/doevents.h"
#include "platform/filecopy.h"
#include "platform/msgbox.h"
#include "platform/picture.h"
#include "platform/runtimeerror.h"
#include "platform/screen.h"
#include "services/countries.h"
#include "services/modForm.h"
#include "services/modPelmor.h"
#include "services/session.h"

#include <QTimer>

namespace {

WSSetup updateSetup()
{
    WSSetup s;
    s.name = QStringLiteral("wbWSAccount");
    s.timerName = QStringLiteral("tmrUpdateTimeout");
    s.script = QStringLiteral("ws-updateinfo.php");
    s.progressText = QStringLiteral("Updating account information... ");
    s.timeoutStatus = QStringLiteral("Unable to update account information due to internet connection time out.");
    s.limit = 10;
    s.startCount = 0;
    s.parserName = QStringLiteral("mGetRegisterResponseData");
    return s;
}

WSSteps updateSteps()
{
    WSSteps steps;
    // The member sees the reply come in before it is read.
    steps.beforeReading = [] {
        setStatus(QStringLiteral("Parsing server response..."));
        pl::DoEvents();
    };
    steps.beforeErrorReport = [] { setStatus(QStringLiteral("An error occured during update.")); };
    return steps;
}

} // namespace

frmAccountInformation::frmAccountInformation()
    : UiForm(Kind::MdiChild)
{
}

QLabel* frmAccountInformation::Heading()
{
    Load();
    return ui->Heading;
}

void frmAccountInformation::controlsCreated(QWidget* w)
{
    ui->Country->addItems(countryList());
    ui->Country->setCurrentIndex(-1);
    // A window loaded afresh proposes no file yet.
    m_dialogFile.clear();

    wbWSAccount = new WSExchange(*this, updateSetup(), updateSteps(), mintTimeoutCounter, w);
    wbWSAccount->setViews(nullptr, ui->wbWSAccountPage);

    connect(ui->OpenLogo, &QPushButton::clicked, this, &frmAccountInformation::OpenLogo_Click);
    connect(ui->ClearLogo, &QPushButton::clicked, this, &frmAccountInformation::ClearLogo_Click);
    connect(ui->Update, &QPushButton::clicked, this, &frmAccountInformation::Update_Click);
    connect(ui->Close, &QPushButton::clicked, this, &frmAccountInformation::Close_Click);
    connect(wbWSAccount->timer(), &QTimer::timeout, this, &frmAccountInformation::tmrUpdateTimeout_Timer);
    connect(wbWSAccount, &WSExchange::NavigateComplete2, this, &frmAccountInformation::wbWSAccount_NavigateComplete2);
    pl::onDblClick(ui->Heading, [this] { Heading_DblClick(); });
}

void frmAccountInformation::Form_Load()
{
    move(pl::pointFromTwips(500, 500));
}

void frmAccountInformation::Form_Activate()
{
    pl::YieldGuard guard(*this);
    setStatus(QStringLiteral("Account information"));
    if (!guard.yield().loaded())
        return;
    // Every activation shows the profile of the last sign-in: what was typed and not sent is lost.
    const SignInState& session = Session::instance().state();
    ui->FirstName->setText(session.gstrFirstName);
    ui->LastName->setText(session.gvarLastName.toString());
    ui->Company->setText(session.gstrCompany);
    ui->Position->setText(session.gstrPosition);
    ui->ContactNumber->setText(session.gstrContactNumber);
    ui->Email->setText(session.gstrUserName);
    ui->Country->setCurrentIndex(GetComboIndex(ui->Country, session.gstrCountry));
    ui->Website->setText(session.gstrWebsite);
    ui->AboutUs->setPlainText(session.gstrAboutUs);
    ui->FileName->setText(session.gstrLogoFileName);
    try {
        pl::setPicture(ui->Logo, pl::LoadPicture(filesFolder() + ui->FileName->text()));
    } catch (const pl::RuntimeError&) {
        // A missing or unreadable logo leaves the picture as it was.
    }
    ui->FirstName->setFocus();
}

void frmAccountInformation::OpenLogo_Click()
{
    // Any failure, a cancel included, ends the choice without a word.
    try {
        pl::FileDialogOptions options;
        options.title = QStringLiteral("Open Image");
        options.folder = pl::AppPath() + QStringLiteral("/Files");
        options.filter = QStringLiteral("Image File (*.jpg)|*.jpg|All Files (*.*)|*.*");
        options.proposedName = m_dialogFile;
        options.fileMustExist = true;
        const std::optional<QString> chosen = pl::ShowOpen(options);
        if (!chosen)
            return;
        m_dialogFile = *chosen;
        if (!ui)
            return;
        ui->FileName->setText(GetFileName(*chosen, false));
        pl::setPicture(ui->Logo, pl::LoadPicture(*chosen));
        pl::FileCopy(*chosen, filesFolder() + ui->FileName->text());
        pl::DoEvents();
    } catch (const pl::RuntimeError&) {
    }
}

void frmAccountInformation::ClearLogo_Click()
{
    ui->FileName->clear();
    pl::clearPicture(ui->Logo);
}

void frmAccountInformation::Update_Click()
{
    wbWSAccount->send({{QStringLiteral("mem_id"), Session::instance().state().gstrMemberID},
                       {QStringLiteral("fname"), ui->FirstName->text()},
                       {QStringLiteral("lname"), ui->LastName->text()},
                       {QStringLiteral("country"), ui->Country->currentText()},
                       {QStringLiteral("position"), ui->Position->text()},
                       {QStringLiteral("company"), ui->Company->text()},
                       {QStringLiteral("aboutus"), ui->AboutUs->toPlainText()},
                       {QStringLiteral("logo"), ui->FileName->text()},
                       {QStringLiteral("website"), ui->Website->text()},
                       {QStringLiteral("contactno"), ui->ContactNumber->text()}});
}

void frmAccountInformation::Close_Click()
{
    Unload();
}

void frmAccountInformation::tmrUpdateTimeout_Timer()
{
    wbWSAccount->tick();
}

void frmAccountInformation::wbWSAccount_NavigateComplete2()
{
    // tmrUpdateTimeout goes off on every completion, whether a code can be read or not.
    wbWSAccount->timer()->stop();
    mGetRegisterResponseData();
}

void frmAccountInformation::Heading_DblClick()
{
    ui->frmAccountInformation->setHidden(!ui->frmAccountInformation->isHidden());
}

void frmAccountInformation::mGetRegisterResponseData()
{
    wbWSAccount->parseReply([](const QString& code, const WSReply&) {
        if (code == QLatin1String("1")) {
            setStatus(QStringLiteral("Account has been updated successfully."));
            inform(QStringLiteral("Account has been updated successfully."));
        } else if (code == QLatin1String("2")) {
            setStatus(QStringLiteral("An unknown error occured during update."));
            inform(QStringLiteral("An unknown error occured during update."));
        }
    });
}
