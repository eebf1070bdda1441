// The program's first page window: started as main() does (less the splash), signed in, idle; then
// the menu choice "Customer Feedback". Arguments: the service's base address, and "close" to go on
// once the page shows: close the window, wait for the engine's renderer to end, then open the
// window again until its page shows. Prints the memory at each step.
#include "page_report.h"

#include "app/bootstrap.h"
#include "services/serviceaddress.h"
#include "services/session.h"
#include "shell/frmAppMain.h"
#include "shell/frmFeedbacks.h"
#include "shell/pagebrowser.h"

#include <QApplication>
#include <QWindow>

namespace {

QWidget* shownBrowser()
{
    PageBrowser* browser = frmFeedbacks::instance().wbSocialNetwork();
    return browser ? browser->widget() : nullptr;
}

// After the window closed: waits until no renderer is left (at most 10 s) and a second more for
// what is given back late, prints the memory, then opens the window again.
void closeAndReopen()
{
    QElapsedTimer clock;
    clock.start();
    frmFeedbacks::instance().Close_Click();
    auto* wait = new QTimer;
    wait->setInterval(20);
    QObject::connect(wait, &QTimer::timeout, [wait, clock] {
        if (memoryNow().renderers > 0 && clock.elapsed() < 10000)
            return;
        wait->stop();
        const double rendererGoneMs = clock.nsecsElapsed() / 1e6;
        QTimer::singleShot(1000, [rendererGoneMs] {
            std::printf("closed %.1f %s\n", rendererGoneMs, memoryWords(memoryNow()).constData());
            std::fflush(stdout);
            QElapsedTimer again;
            again.start();
            frmAppMain::instance().mnuFeedback_Click();
            reportWhenPainted(again, shownBrowser);
        });
    });
    wait->start();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        qFatal("usage: page_pelmor BASE [close]");
    const bool cycle = argc > 2 && qstrcmp(argv[2], "close") == 0;
    bootstrap();
    setServiceBaseForTesting(QString::fromLocal8Bit(argv[1]));
    frmAppMain& main = frmAppMain::instance();
    main.Splashed(true);
    main.Show();
    SignInState member;
    member.gstrMemberID = QStringLiteral("7");
    Session::instance().signIn(member);
    // The member chooses once the main window is on the screen.
    QTimer waitForScreen;
    QObject::connect(&waitForScreen, &QTimer::timeout, [&] {
        const QWindow* window = main.widget()->windowHandle();
        if (!window || !window->isExposed())
            return;
        waitForScreen.stop();
        QTimer::singleShot(0, [&] {
            if (cycle) {
                std::printf("before %s\n", memoryWords(memoryNow()).constData());
                std::fflush(stdout);
            }
            QElapsedTimer clock;
            clock.start();
            main.mnuFeedback_Click();
            if (cycle)
                reportWhenPainted(clock, shownBrowser, closeAndReopen);
            else
                reportWhenPainted(clock, shownBrowser);
        });
    });
    waitForScreen.start(1);
    return app.exec();
}
