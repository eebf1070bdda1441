// The program's own start-up, as main() does it, less the splash's three timed seconds: up to the
// start window, where the member can first act.
#include "startup_report.h"

#include "app/bootstrap.h"
#include "platform/form.h"
#include "shell/frmAppMain.h"
#include "shell/frmStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    bootstrap();
    frmAppMain& main = frmAppMain::instance();
    main.Splashed(true);
    main.Show();
    frmStartup::instance().Show();
    reportWhenIdle();
    return app.exec();
}
