// The program's own start-up, as main() does it, less the splash's three timed seconds: up to the
// start window, where the member can first act.
#include "startup_report.h"

#include "editors/registereditors.h"
#include "platform/form.h"
#include "shell/frmAppMain.h"
#include "shell/registerforms.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelmor"));
    RegisterShellForms();
    RegisterEditorForms();
    frmAppMain& main = frmAppMain::instance();
    main.Splashed(true);
    main.Show();
    pl::Forms::instance(QStringLiteral("frmStartup"))->Show();
    reportWhenIdle();
    return app.exec();
}
