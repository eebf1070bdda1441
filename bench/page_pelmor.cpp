// The program's first page window: started as main() does (less the splash), signed in, idle; then
// the menu choice "Customer Feedback". Argument: the service's base address.
#include "page_report.h"

#include "app/bootstrap.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"
#include "shell/frmFeedbacks.h"
#include "shell/pagebrowser.h"
#include "shell/serviceaddress.h"

#include <QApplication>
#include <QWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: page_pelmor BASE");
    bootstrap();
    setServiceBaseForTesting(QString::fromLocal8Bit(argv[1]));
    frmAppMain& main = frmAppMain::instance();
    main.Splashed(true);
    main.Show();
    gboolLoggedIn = true;
    gstrMemberID = QStringLiteral("7");
    // The member chooses once the main window is on the screen.
    QTimer waitForScreen;
    QObject::connect(&waitForScreen, &QTimer::timeout, [&] {
        const QWindow* window = main.widget()->windowHandle();
        if (!window || !window->isExposed())
            return;
        waitForScreen.stop();
        QTimer::singleShot(0, [&] {
            QElapsedTimer clock;
            clock.start();
            main.mnuFeedback_Click();
            reportWhenPainted(clock, [] {
                PageBrowser* browser = frmFeedbacks::instance().wbSocialNetwork();
                return browser ? browser->widget() : nullptr;
            });
        });
    });
    waitForScreen.start(1);
    return app.exec();
}
