#include "pagewindow.h"

#include "pagebrowser.h"
#include "services/serviceaddress.h"
#include "services/session.h"

#include "platform/screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageWindow::PageWindow(const QString& name, const QString& script)
    : pl::Form(name, Kind::MdiChild)
    , m_script(script)
{
}

void PageWindow::attachControls(QWidget* browserPlace, QPushButton* close)
{
    auto* layout = new QVBoxLayout(browserPlace);
    layout->setContentsMargins(0, 0, 0, 0);
    if (PageBrowserFactory* factory = pageBrowserFactoryInstance()) {
        m_browser = factory->createBrowser(browserPlace);
        layout->addWidget(m_browser->widget());
    } else {
        auto* message = new QLabel(QStringLiteral("The page cannot be shown: the page viewer could not be loaded.\n")
                                       + pageBrowserLoadError(),
                                   browserPlace);
        message->setObjectName(QStringLiteral("lblNoBrowser"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    connect(close, &QPushButton::clicked, this, &PageWindow::Close_Click);
}

void PageWindow::controlsDestroyed()
{
    m_browser = nullptr;
}

void PageWindow::Form_Load()
{
    move(pl::pointFromTwips(500, 500));
}

void PageWindow::Form_Activate()
{
    // The member id goes out percent-encoded, as every value the program sends.
    if (m_browser)
        m_browser->navigate(
            QUrl(serviceBase() + m_script + encodeQueryValue(Session::instance().state().gstrMemberID)));
}

void PageWindow::Close_Click()
{
    Unload();
}
