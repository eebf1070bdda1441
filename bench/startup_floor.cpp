// The floor: a bare Qt program showing an empty maximized MDI main window with a menu bar and a
// status bar.
#include "startup_report.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    // Maximized over the screen's work area, as the program's main window opens.
    window.setGeometry(window.screen()->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    reportWhenIdle();
    return app.exec();
}
