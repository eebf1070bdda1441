// Saves a document again and again as an editor does, and tells on its output each version saved
// once the save has returned.
//
//   documentwriter PATH PREFIX
//
// Version i holds the title "PREFIX-i" and a content of a size that changes from one version to
// the next. Runs until killed; exits with 1 at the first save that fails.

#include "platform/runtimeerror.h"
#include "platform/xmldom.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    for (int i = 0;; ++i) {
        const QString title = prefix + QLatin1Char('-') + QString::number(i);
        pl::DOMDocument doc;
        if (!doc.loadXML(QStringLiteral("<doc><item><title>%1</title><content>%2</content></item></doc>")
                             .arg(title, QString((i * 7919) % 40000, QLatin1Char('x')))))
            return 1;
        try {
            doc.save(path);
        } catch (const pl::RuntimeError& error) {
            std::fprintf(stderr, "saving %s: %d %s\n", qPrintable(title), error.number(),
                         qPrintable(error.description()));
            return 1;
        }
        const QByteArray line = title.toLatin1() + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 1;
    }
}
