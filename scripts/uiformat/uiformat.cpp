// Writes each .ui file given in the layout Qt Designer writes on save, or with --check reports
// the files that are not in it. The form goes through Designer's own DomUI reader and writer with
// the writer set up as Designer's save sets it up, so only the layout can change: the reader
// refuses what it does not know, and a comment, which Designer drops, is refused here.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtDesigner/private/ui4_p.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool holdsWhatDesignerDrops(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return true;
        default:
            break;
        }
    }
    return false;
}

std::optional<QByteArray> designerLayout(const QByteArray& text, QString* problem)
{
    if (holdsWhatDesignerDrops(text)) {
        *problem = QStringLiteral("holds a comment, DTD, processing instruction or entity, which "
                                  "Qt Designer drops on save");
        return std::nullopt;
    }
    // Read as uic reads a form: one <ui> element, nothing else.
    QXmlStreamReader reader(text);
    std::unique_ptr<DomUI> ui;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("ui") && !ui) {
            ui = std::make_unique<DomUI>();
            ui->read(reader);
        } else {
            reader.raiseError(QStringLiteral("unexpected element ") + reader.name().toString());
        }
    }
    if (reader.hasError() || !ui) {
        *problem = reader.hasError() ? QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString())
                                     : QStringLiteral("holds no <ui> element");
        return std::nullopt;
    }
    // As QAbstractFormBuilder::save sets up its writer.
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument();
    ui->write(writer);
    writer.writeEndDocument();
    if (writer.hasError()) {
        *problem = QStringLiteral("holds characters XML cannot carry");
        return std::nullopt;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--check"))
            check = true;
        else
            files << arg;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: uiformat [--check] FILE.ui...\n");
        return 2;
    }

    int status = 0;
    for (const QString& name : std::as_const(files)) {
        const QByteArray path = name.toLocal8Bit();
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", path.constData(), qPrintable(in.errorString()));
            status = 2;
            continue;
        }
        const QByteArray text = in.readAll();
        in.close();
        QString problem;
        const std::optional<QByteArray> laidOut = designerLayout(text, &problem);
        if (!laidOut) {
            std::fprintf(stderr, "%s: %s\n", path.constData(), qPrintable(problem));
            status = 2;
            continue;
        }
        if (*laidOut == text)
            continue;
        if (check) {
            std::printf("%s\n", path.constData());
            status = qMax(status, 1);
            continue;
        }
        // QSaveFile can report success for bytes that never reached a full disk: read them back.
        QSaveFile out(name);
        const bool written = out.open(QIODevice::WriteOnly) && out.write(*laidOut) == laidOut->size() && out.commit();
        if (!written || !in.open(QIODevice::ReadOnly) || in.readAll() != *laidOut) {
            std::fprintf(stderr, "%s: not written: %s\n", path.constData(),
                         written ? "the bytes read back differ" : qPrintable(out.errorString()));
            status = 2;
        }
    }
    return status;
}
