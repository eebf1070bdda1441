// The floor: a bare Qt program showing an empty MDI main window with a menu bar and a status bar.
#include "startup_report.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1024, 720);
    window.show();
    reportWhenIdle();
    return app.exec();
}
