#include "frmStartup.h"

#include "frmAccountInformation.h"
#include "frmAppMain.h"
#include "services/countries.h"
#include "ui_frmStartup.h"
#include "wsexchange.h"

#include "platform/controlevents.h"
#include "platform/doevents.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "services/modComboBox.h"
#include "services/modForm.h"
#include "services/modPelmor.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <tuple>
#include <utility>

namespace {

// &HC0C0FF and &HFFFFFF.
const QColor kFieldRefused(255, 192, 192);
const QColor kFieldNormal(255, 255, 255);

void setBackColor(QWidget* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    box->setPalette(palette);
}

// Enter (13) moves on to the next control; tells whether it did.
bool enterMovesTo(int KeyAscii, QWidget* next)
{
    if (KeyAscii != 13)
        return false;
    next->setFocus();
    return true;
}

QPixmap banner()
{
    QPixmap pixmap(560, 56);
    pixmap.fill(QColor(0x1d, 0x3f, 0x72));
    QPainter g(&pixmap);
    g.setPen(Qt::white);
    QFont font = g.font();
    font.setPixelSize(30);
    font.setBold(true);
    g.setFont(font);
    g.drawText(pixmap.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PELMOR"));
    return pixmap;
}

// Drawn rather than taken from the style: the style looks its close icon up in the icon themes
// on disk, which costs the start window several milliseconds.
QIcon exitIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x20, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    g.end();
    return QIcon(pixmap);
}

// The sign-in and the sign-up: 20 seconds each, the progress text the status and a space.
WSSetup signSetup(const QString& script, const QString& status, const QString& timeoutStatus, const QString& parser)
{
    WSSetup s;
    s.script = script;
    s.startStatus = status;
    s.progressText = status + QLatin1Char(' ');
    s.timeoutStatus = timeoutStatus;
    s.limit = 20;
    s.parserName = parser;
    return s;
}

WSSetup loginSetup()
{
    WSSetup s = signSetup(QStringLiteral("ws-login.php"), QStringLiteral("Signing in, please wait..."),
                          QStringLiteral("Unable to sign in due to internet connection time out."),
                          QStringLiteral("mGetLoginResponseData"));
    s.name = QStringLiteral("wbWSLogin");
    s.timerName = QStringLiteral("tmrLoginTimeout");
    return s;
}

WSSetup registerSetup()
{
    WSSetup s = signSetup(QStringLiteral("ws-register.php"), QStringLiteral("Signing up, please wait..."),
                          QStringLiteral("Unable to sign up due to internet connection time out."),
                          QStringLiteral("mGetRegisterResponseData"));
    s.name = QStringLiteral("wbWSRegister");
    s.timerName = QStringLiteral("tmrRegisterTimeout");
    return s;
}

// Both parsers of the window yield once their timer is off, before the code is handled.
WSSteps registerSteps()
{
    WSSteps steps;
    steps.afterTimerOff = pl::DoEvents;
    return steps;
}

// The sign-in's count shows at once: its tick yields before counting on (the sign-up's does not).
WSSteps loginSteps()
{
    WSSteps steps = registerSteps();
    steps.afterProgress = pl::DoEvents;
    return steps;
}

} // namespace

frmStartup::frmStartup()
    : UiForm(Kind::MdiChild)
{
    setBorderless(true);
    setDiscardOnUnload(true);
}

void frmStartup::controlsCreated(QWidget* w)
{
    ui->Picture1->setPixmap(banner());
    ui->cmdExit->setIcon(exitIcon());
    ui->cboCountry->addItems(countryList());
    ui->cboCountry->setCurrentIndex(-1);

    // Both exchanges count on the window's one counter.
    wbWSLogin = new WSExchange(*this, loginSetup(), loginSteps(), mintTimeoutCounter, w);
    wbWSLogin->setViews(ui->URLString2, ui->wbWSLoginPage);
    wbWSRegister = new WSExchange(*this, registerSetup(), registerSteps(), mintTimeoutCounter, w);
    wbWSRegister->setViews(ui->URLString, ui->wbWSRegisterPage);

    connect(ui->cmdSignin, &QPushButton::clicked, this, &frmStartup::cmdSignin_Click);
    connect(ui->cmdSignup, &QPushButton::clicked, this, &frmStartup::cmdSignup_Click);
    connect(ui->cmdWorkOffline, &QPushButton::clicked, this, &frmStartup::cmdWorkOffline_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmStartup::cmdExit_Click);
    connect(wbWSLogin, &WSExchange::NavigateComplete2, this, &frmStartup::wbWSLogin_NavigateComplete2);
    connect(wbWSRegister, &WSExchange::NavigateComplete2, this, &frmStartup::wbWSRegister_NavigateComplete2);
    connect(wbWSLogin->timer(), &QTimer::timeout, this, &frmStartup::tmrLoginTimeout_Timer);
    connect(wbWSRegister->timer(), &QTimer::timeout, this, &frmStartup::tmrRegisterTimeout_Timer);

    // The text boxes: what typing does, and where Enter goes.
    const std::tuple<QLineEdit*, void (frmStartup::*)(), void (frmStartup::*)(int)> boxes[] = {
        {ui->txtEmail, &frmStartup::txtEmail_Change, &frmStartup::txtEmail_KeyPress},
        {ui->txtPassword, &frmStartup::txtPassword_Change, &frmStartup::txtPassword_KeyPress},
        {ui->txtFirstName, &frmStartup::txtFirstName_Change, &frmStartup::txtFirstName_KeyPress},
        {ui->txtLastName, &frmStartup::txtLastName_Change, &frmStartup::txtLastName_KeyPress},
        {ui->txtUserEmail, &frmStartup::txtUserEmail_Change, &frmStartup::txtUserEmail_KeyPress},
        {ui->txtUserPassword, &frmStartup::txtUserPassword_Change, &frmStartup::txtUserPassword_KeyPress},
    };
    for (const auto& [box, change, keyPress] : boxes) {
        connect(box, &QLineEdit::textChanged, this, change);
        pl::onEnterKey(box, [this, keyPress = keyPress](int KeyAscii) { (this->*keyPress)(KeyAscii); });
    }
    connect(ui->cboCountry, &QComboBox::editTextChanged, this, &frmStartup::cboCountry_Change);
    connect(ui->cboCountry, &QComboBox::currentIndexChanged, this, &frmStartup::cboCountry_Click);
    pl::onEnterKey(ui->cboCountry, [this](int KeyAscii) { cboCountry_KeyPress(KeyAscii); });
    pl::onGotFocus(ui->txtEmail, [this] { txtEmail_GotFocus(); });
    pl::onGotFocus(ui->txtPassword, [this] { txtPassword_GotFocus(); });
    pl::onDblClick(ui->frmSignIn, [this] { frmSignIn_DblClick(); });
    pl::onDblClick(ui->frmSignUp, [this] { frmSignUp_DblClick(); });

    const std::pair<QLabel*, void (frmStartup::*)()> pressReleases[] = {
        {ui->PressRelease1, &frmStartup::PressRelease1_MouseMove},
        {ui->PressRelease2, &frmStartup::PressRelease2_MouseMove},
        {ui->PressRelease3, &frmStartup::PressRelease3_MouseMove},
        {ui->PressRelease4, &frmStartup::PressRelease4_MouseMove},
        {ui->PressRelease5, &frmStartup::PressRelease5_MouseMove},
    };
    for (const auto& [label, mouseMove] : pressReleases)
        pl::onMouseMove(label, [this, mouseMove = mouseMove] { (this->*mouseMove)(); });
    pl::onMouseMove(w, [this] { Form_MouseMove(); });
}

void frmStartup::Form_Load()
{
    SetComboDropWidth(ui->cboCountry);
}

void frmStartup::Form_Activate()
{
    CenterForm(*this);
    frmAppMain& main = frmAppMain::instance();
    for (QAction* item :
         {main.mnuClose(), main.mnuAccountInfo(), main.mnuChangePassword(), main.mnuSNA(), main.mnuFeedback()})
        item->setEnabled(false);
    ui->txtEmail->setText(gstrUserName == QLatin1String("Pelmor") ? QString() : gstrUserName);
}

void frmStartup::refuse(QWidget* box, const QString& message)
{
    setBackColor(box, kFieldRefused);
    inform(message);
    if (ui)
        box->setFocus();
}

void frmStartup::cmdSignin_Click()
{
    if (Trim(ui->txtEmail->text()).isEmpty()) {
        refuse(ui->txtEmail, QStringLiteral("The field Email is required, please fill it up."));
        return;
    }
    if (Trim(ui->txtPassword->text()).isEmpty()) {
        refuse(ui->txtPassword, QStringLiteral("The field Password is required, please fill it up."));
        return;
    }
    wbWSLogin->send({{QStringLiteral("username"), ui->txtEmail->text()},
                     {QStringLiteral("password"), ui->txtPassword->text()},
                     {QStringLiteral("now"), WSExchange::Now()}});
    // The status shows at once.
    pl::DoEvents();
}

void frmStartup::cmdSignup_Click()
{
    if (ui->txtFirstName->text().isEmpty()) {
        refuse(ui->txtFirstName, QStringLiteral("The field First Name is required, please fill it up."));
        return;
    }
    if (ui->txtLastName->text().isEmpty()) {
        refuse(ui->txtLastName, QStringLiteral("The field Last Name is required, please fill it up."));
        return;
    }
    if (ui->cboCountry->currentIndex() == -1) {
        refuse(ui->cboCountry, QStringLiteral("The field Country is required, please select in the list."));
        return;
    }
    if (ui->txtUserEmail->text().isEmpty()) {
        refuse(ui->txtUserEmail, QStringLiteral("The field Email is required, please fill it up."));
        return;
    }
    if (!ui->txtUserEmail->text().contains(QLatin1Char('@'))) {
        refuse(ui->txtUserEmail, QStringLiteral("Invalid email address, please check."));
        if (ui)
            selectFirst100(ui->txtUserEmail);
        return;
    }
    if (ui->txtUserPassword->text().isEmpty()) {
        refuse(ui->txtUserPassword, QStringLiteral("The field Password is required, please fill it up."));
        return;
    }
    wbWSRegister->send({{QStringLiteral("fname"), ui->txtFirstName->text()},
                        {QStringLiteral("lname"), ui->txtLastName->text()},
                        {QStringLiteral("country"), ui->cboCountry->currentText()},
                        {QStringLiteral("email"), ui->txtUserEmail->text()},
                        {QStringLiteral("password"), ui->txtUserPassword->text()},
                        {QStringLiteral("now"), WSExchange::Now()}});
}

void frmStartup::wbWSLogin_NavigateComplete2()
{
    mGetLoginResponseData();
}

void frmStartup::wbWSRegister_NavigateComplete2()
{
    mGetRegisterResponseData();
}

void frmStartup::tmrLoginTimeout_Timer()
{
    wbWSLogin->tick();
}

void frmStartup::tmrRegisterTimeout_Timer()
{
    wbWSRegister->tick();
}

void frmStartup::mGetLoginResponseData()
{
    // The box is touched only when the window is still there after the message.
    const auto refused = [this](const QString& status, const QString& message, QLineEdit* box) {
        setStatus(status);
        inform(message);
        if (!ui)
            return;
        box->setFocus();
        selectFirst100(box);
        gboolLoggedIn = false;
    };
    wbWSLogin->parseReply([this, &refused](const QString& code, const WSReply& reply) {
        if (code == QLatin1String("1")) {
            // The whole profile is read before anything of the sign-in state changes: a reply
            // that lacks part of it leaves the member as they were.
            QStringList profile;
            for (const char* tag : {"memid", "fname", "lname", "country", "position", "company", "aboutus", "logo",
                                    "website", "contactno"})
                profile << reply.node(QString::fromLatin1(tag));
            setStatus(QStringLiteral("Signing in successfully."));
            gboolLoggedIn = true;
            gstrUserName = ui->txtEmail->text();
            gstrMemberID = profile.at(0);
            gstrFirstName = profile.at(1);
            gvarLastName = profile.at(2);
            gstrCountry = profile.at(3);
            gstrPosition = profile.at(4);
            gstrCompany = profile.at(5);
            gstrAboutUs = profile.at(6);
            gstrLogoFileName = profile.at(7);
            gstrWebsite = profile.at(8);
            gstrContactNumber = profile.at(9);
            frmAppMain::instance().lblLoginStatus()->setText(QStringLiteral("LOGGED IN"));
            if (gstrAboutUs.isEmpty()) {
                pl::Form* account = pl::Forms::instance<frmAccountInformation>();
                account->Load();
                if (auto* heading = account->widget()->findChild<QLabel*>(QStringLiteral("Heading")))
                    heading->setText(QStringLiteral("Setup Account Information"));
                account->Show();
            }
            // The account window's activation yields: this window may be gone by now.
            pl::YieldGuard guard(*this);
            if (!IsLoaded())
                return;
            Hide();
            if (guard.yield().loaded())
                Unload();
        } else if (code == QLatin1String("2")) {
            refused(QStringLiteral("Invalid email."),
                    QStringLiteral("The email address you entered is invalid, please check."), ui->txtEmail);
        } else if (code == QLatin1String("3")) {
            refused(QStringLiteral("Incorrect password."),
                    QStringLiteral("The password you entered is incorrect, please try again."), ui->txtPassword);
        }
    });
}

void frmStartup::mGetRegisterResponseData()
{
    wbWSRegister->parseReply([this](const QString& code, const WSReply&) {
        if (code == QLatin1String("1")) {
            setStatus(QStringLiteral("Signing up successfully."));
            ui->txtEmail->setText(ui->txtUserEmail->text());
            ui->txtPassword->clear();
            ui->txtPassword->setFocus();
            ui->txtFirstName->clear();
            ui->txtLastName->clear();
            ui->cboCountry->setCurrentIndex(-1);
            ui->txtUserEmail->clear();
            ui->txtUserPassword->clear();
            inform(QStringLiteral("Thank you for using Pelmor."));
        } else if (code == QLatin1String("2")) {
            setStatus(QStringLiteral("Email is already in use. "));
            inform(QStringLiteral("Email is already in use."));
        } else {
            setStatus(QStringLiteral("Unknown error occured. "));
            inform(QStringLiteral("An unknown error has occured."));
        }
    });
}

void frmStartup::cmdWorkOffline_Click()
{
    pl::YieldGuard guard(*this);
    Hide();
    if (!guard.yield().loaded())
        return;
    setStatus(QStringLiteral("Working offline"));
    frmAppMain& main = frmAppMain::instance();
    for (QAction* item : {main.mnuAccountInfo(), main.mnuSNA(), main.mnuChangePassword()})
        item->setEnabled(true);
    Unload();
}

void frmStartup::cmdExit_Click()
{
    mboolExiting = true;
    setStatus(QStringLiteral("Teminating program..."));
    Hide();
    pl::DoEvents();
    frmAppMain::instance().Unload();
}

void frmStartup::Form_Unload()
{
    if (mboolExiting)
        return;
    // The hand-over: the main window is ready for work.
    frmAppMain& main = frmAppMain::instance();
    main.setPicMenuWidth(static_cast<double>(qRound64(main.Width()) / 5));
    QTreeWidget* tree = main.tvMenu();
    tree->resize(pl::pixelsX(main.picMenuWidth()), pl::pixelsY(pl::twipsY(main.picMenu()->height()) - 150));
    tree->setVisible(true);
    for (QAction* item : {main.mnuAccountInfo(), main.mnuChangePassword(), main.mnuSNA(), main.mnuFeedback()})
        item->setEnabled(true);
    main.mLoadMenus();
}

// Typing into a coloured box, or a selection in the country box, makes it white again.
void frmStartup::txtEmail_Change()
{
    setBackColor(ui->txtEmail, kFieldNormal);
}
void frmStartup::txtPassword_Change()
{
    setBackColor(ui->txtPassword, kFieldNormal);
}
void frmStartup::txtFirstName_Change()
{
    setBackColor(ui->txtFirstName, kFieldNormal);
}
void frmStartup::txtLastName_Change()
{
    setBackColor(ui->txtLastName, kFieldNormal);
}
void frmStartup::txtUserEmail_Change()
{
    setBackColor(ui->txtUserEmail, kFieldNormal);
}
void frmStartup::txtUserPassword_Change()
{
    setBackColor(ui->txtUserPassword, kFieldNormal);
}
void frmStartup::cboCountry_Change()
{
    setBackColor(ui->cboCountry, kFieldNormal);
}
void frmStartup::cboCountry_Click()
{
    setBackColor(ui->cboCountry, kFieldNormal);
}

void frmStartup::txtEmail_KeyPress(int KeyAscii)
{
    enterMovesTo(KeyAscii, ui->txtPassword);
}

void frmStartup::txtPassword_KeyPress(int KeyAscii)
{
    if (enterMovesTo(KeyAscii, ui->cmdSignin))
        cmdSignin_Click();
}

void frmStartup::txtFirstName_KeyPress(int KeyAscii)
{
    enterMovesTo(KeyAscii, ui->txtLastName);
}
void frmStartup::txtLastName_KeyPress(int KeyAscii)
{
    enterMovesTo(KeyAscii, ui->cboCountry);
}
void frmStartup::cboCountry_KeyPress(int KeyAscii)
{
    enterMovesTo(KeyAscii, ui->txtUserEmail);
}
void frmStartup::txtUserEmail_KeyPress(int KeyAscii)
{
    enterMovesTo(KeyAscii, ui->txtUserPassword);
}

void frmStartup::txtUserPassword_KeyPress(int KeyAscii)
{
    if (enterMovesTo(KeyAscii, ui->cmdSignup))
        cmdSignup_Click();
}

void frmStartup::txtEmail_GotFocus()
{
    selectFirst100(ui->txtEmail);
}

void frmStartup::txtPassword_GotFocus()
{
    selectFirst100(ui->txtPassword);
}

void frmStartup::frmSignIn_DblClick()
{
    ui->frmLogin->setHidden(!ui->frmLogin->isHidden());
    fitToContents();
}

void frmStartup::frmSignUp_DblClick()
{
    ui->frmRegister->setHidden(!ui->frmRegister->isHidden());
    fitToContents();
}

void frmStartup::boldPressRelease(int index)
{
    const QList<QLabel*> labels{ui->PressRelease1, ui->PressRelease2, ui->PressRelease3, ui->PressRelease4,
                                ui->PressRelease5};
    for (int i = 0; i < labels.size(); ++i) {
        QFont font = labels[i]->font();
        font.setBold(i + 1 == index);
        labels[i]->setFont(font);
    }
}

void frmStartup::PressRelease1_MouseMove()
{
    boldPressRelease(1);
}
void frmStartup::PressRelease2_MouseMove()
{
    boldPressRelease(2);
}
void frmStartup::PressRelease3_MouseMove()
{
    boldPressRelease(3);
}
void frmStartup::PressRelease4_MouseMove()
{
    boldPressRelease(4);
}
void frmStartup::PressRelease5_MouseMove()
{
    boldPressRelease(5);
}

void frmStartup::Form_MouseMove()
{
    boldPressRelease(0);
}
