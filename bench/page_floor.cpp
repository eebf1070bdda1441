// The floor of the first page: a bare Qt program that, once started and idle, shows a
// QWebEngineView with the page. Arguments: the page's address and the view's size (WxH).
#include "page_report.h"

#include <QApplication>
#include <QWebEngineView>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        qFatal("usage: page_floor URL WxH");
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    const QStringList size = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
    QWebEngineView* view = nullptr;
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        view = new QWebEngineView;
        view->resize(size.value(0).toInt(), size.value(1).toInt());
        view->load(url);
        view->show();
        reportWhenPainted(clock, [&] { return view; });
    });
    return app.exec();
}
