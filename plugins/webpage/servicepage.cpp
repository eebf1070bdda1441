#include "servicepage.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

// A dialog asked for within this time of the last one's closing comes right after it; past the
// third in a row, the page is taken to be looping and opens none any more.
constexpr qint64 kRightAfterMs = 2000;
constexpr int kMostDialogsInARow = 3;
// The most of a page's message a box shows.
constexpr qsizetype kMostMessageCharacters = 3000;

QString shown(const QString& text)
{
    return text.size() <= kMostMessageCharacters ? text : text.left(kMostMessageCharacters) + QChar(0x2026);
}

} // namespace

ServicePage::ServicePage(QWidget* view)
    : QWebEnginePage(view)
    , m_view(view)
{
    // Whatever a page asks to know or to use of the machine is refused, and said to be refused,
    // so that the page does not wait for an answer.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    // Left as it comes, the request is tried again with empty credentials, over and over. Cancelled,
    // it ends with the page the server sent with its refusal.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) { *authenticator = QAuthenticator(); });
}

ServicePage::~ServicePage() = default;

void ServicePage::viewGoing()
{
    if (!m_loop)
        return;
    // The engine is inside the call that opened the dialog: the page must outlive it.
    m_viewGone = true;
    setParent(nullptr);
    delete m_box;
    m_loop->quit();
}

bool ServicePage::mayOpenDialog()
{
    if (m_dialogsStopped || m_viewGone || !m_view)
        return false;
    if (m_loop) {
        // Another frame of the page asks while a dialog is open.
        m_dialogsStopped = true;
        return false;
    }
    const bool rightAfter = m_sinceDialogClosed.isValid() && m_sinceDialogClosed.elapsed() < kRightAfterMs;
    m_dialogsInARow = rightAfter ? m_dialogsInARow + 1 : 1;
    if (m_dialogsInARow > kMostDialogsInARow) {
        m_dialogsStopped = true;
        return false;
    }
    return true;
}

bool ServicePage::runDialog(QDialog* box, const std::function<bool(QDialog*)>& accepted)
{
    // A box of its own beside the page: it blocks no window, so the page window's Close and the
    // rest of the program stay in reach. The engine waits for the answer, so the call waits too.
    box->setObjectName(QStringLiteral("pageDialog"));
    box->setWindowModality(Qt::NonModal);
    m_box = box;
    QEventLoop loop;
    m_loop = &loop;
    connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    m_loop = nullptr;
    const bool answer = m_box && accepted(m_box);
    delete m_box;
    m_sinceDialogClosed.start();
    if (m_viewGone) {
        deleteLater();
        return false;
    }
    return answer;
}

void ServicePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (!mayOpenDialog())
        return;
    auto* box = new QMessageBox(QMessageBox::Information,
                                QStringLiteral("Javascript Alert - %1").arg(securityOrigin.toString()), shown(msg),
                                QMessageBox::Ok, m_view);
    box->setTextFormat(Qt::PlainText);
    runDialog(box, [](QDialog*) { return true; });
}

bool ServicePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (!mayOpenDialog())
        return false;
    auto* box = new QMessageBox(QMessageBox::Information,
                                QStringLiteral("Javascript Confirm - %1").arg(securityOrigin.toString()), shown(msg),
                                QMessageBox::Ok | QMessageBox::Cancel, m_view);
    box->setTextFormat(Qt::PlainText);
    return runDialog(box, [](QDialog* dialog) {
        auto* message = static_cast<QMessageBox*>(dialog);
        return message->clickedButton() == message->button(QMessageBox::Ok);
    });
}

bool ServicePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                   QString* result)
{
    if (!mayOpenDialog())
        return false;
    auto* box = new QInputDialog(m_view);
    box->setWindowTitle(QStringLiteral("Javascript Prompt - %1").arg(securityOrigin.toString()));
    box->setLabelText(shown(msg));
    box->setTextValue(shown(defaultValue));
    QString text;
    const bool accepted = runDialog(box, [&text](QDialog* dialog) {
        text = static_cast<QInputDialog*>(dialog)->textValue();
        return dialog->result() == QDialog::Accepted;
    });
    if (accepted && result)
        *result = text;
    return accepted;
}
