#include "app/bootstrap.h"
#include "platform/form.h"
#include "shell/frmAppMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    bootstrap();

    frmAppMain& main = frmAppMain::instance();
    QObject::connect(&main, &pl::Form::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.Show();
    const int result = app.exec();
    pl::Forms::reset();
    return result;
}
