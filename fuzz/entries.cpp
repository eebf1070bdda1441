#include "entries.h"

#include "platform/runtimeerror.h"
#include "platform/xmldom.h"
#include "services/clsImage.h"
#include "shell/wsexchange.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Every element an editor reads from the item element, the three kinds together.
const char* const kItemElements[] = {
    "memberid",    "title",    "category", "description", "content",  "mkeyword", "mdescription",
    "contactname", "position", "company",  "aboutus",     "email",    "country",  "website",
    "contactno",   "logo",     "price",    "currency",    "address1", "address2", "adcountry",
    "city",        "zipcode",  "picture1", "picture2",    "picture3",
};

// What the member types: markup, the end of a CDATA section, letters beyond Latin-1.
const QString kTyped = QString::fromUtf8("Grüße & <b>]]></b> € ☃ 日本 𝄞");

QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString writeInput(const QString& name, const QByteArray& bytes)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// What the editors' open reads, in its order: an element missing reads "???", a container
// missing "<none>".
QStringList readAsEditors(const pl::DOMDocument& doc)
{
    QStringList values;
    values << doc.documentElement().text();
    const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
    for (const char* name : kItemElements) {
        if (item.isNothing()) {
            values << QStringLiteral("<none>");
            continue;
        }
        const pl::DOMNode node = item.selectSingleNode(QString::fromLatin1(name));
        values << (node.isNothing() ? QStringLiteral("???") : node.text());
    }
    for (int i = 1; i <= 3; ++i) {
        const pl::DOMNode links = doc.selectSingleNode(QStringLiteral("//wlinks") + QString::number(i));
        for (const char* name : {"word", "link"}) {
            if (links.isNothing()) {
                values << QStringLiteral("<none>");
                continue;
            }
            const pl::DOMNode node = links.selectSingleNode(QString::fromLatin1(name));
            values << (node.isNothing() ? QStringLiteral("???") : node.text());
        }
    }
    return values;
}

// As the editors' save: a CDATA section for the title, plain text for the category.
void writeAsEditors(pl::DOMDocument& doc)
{
    const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
    if (item.isNothing())
        return;
    pl::DOMNode title = item.selectSingleNode(QStringLiteral("title"));
    if (!title.isNothing()) {
        title.setText(QString());
        title.appendChild(doc.createCDATASection(kTyped));
    }
    pl::DOMNode category = item.selectSingleNode(QStringLiteral("category"));
    if (!category.isNothing())
        category.setText(kTyped);
}

QString differences(const QStringList& before, const QStringList& after)
{
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.value(i))
            return QStringLiteral("value %1 was \"%2\", is \"%3\"").arg(i).arg(before.at(i), after.value(i));
    }
    return {};
}

} // namespace

QString runDocumentInput(const QByteArray& bytes)
{
    const QString in = writeInput(QStringLiteral("in.xml"), bytes);
    pl::DOMDocument doc;
    if (!doc.load(in)) {
        if (!doc.documentElement().isNothing())
            return QStringLiteral("a refused file left a root element");
        return {};
    }
    readAsEditors(doc);
    writeAsEditors(doc);
    const QStringList written = readAsEditors(doc);
    const QString out = folder() + QStringLiteral("/out.xml");
    try {
        doc.save(out);
    } catch (const pl::RuntimeError& error) {
        return QStringLiteral("save failed: ") + error.description();
    }
    pl::DOMDocument back;
    if (!back.load(out))
        return QStringLiteral("the saved file does not load");
    const QString changed = differences(written, readAsEditors(back));
    if (!changed.isEmpty())
        return QStringLiteral("after a save and a load, ") + changed;
    if (back.xml() != doc.xml())
        return QStringLiteral("the document changed in a save and a load");
    // A second save writes the same bytes: nothing drifts from one save to the next.
    const QString again = folder() + QStringLiteral("/again.xml");
    try {
        back.save(again);
    } catch (const pl::RuntimeError& error) {
        return QStringLiteral("second save failed: ") + error.description();
    }
    QFile first(out);
    QFile second(again);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return QStringLiteral("saved files cannot be read");
    if (first.readAll() != second.readAll())
        return QStringLiteral("a second save wrote other bytes");
    return {};
}

QString runReplyInput(const QByteArray& bytes)
{
    const WSReply reply(QString::fromUtf8(bytes));
    for (const char* name : {"resultset", "memid", "fname", "lname", "country", "position", "company", "aboutus",
                             "logo", "website", "contactno", "response"}) {
        try {
            reply.node(QString::fromLatin1(name));
        } catch (const pl::RuntimeError& error) {
            if (error.number() != pl::errObjectNotSet)
                return QStringLiteral("unexpected error %1").arg(error.number());
        }
    }
    return {};
}

QString runImageHeaderInput(const QByteArray& bytes)
{
    const QString path = writeInput(QStringLiteral("picture"), bytes);
    clsImage image;
    try {
        image.ReadImageInfo(path);
    } catch (const pl::RuntimeError& error) {
        if (error.number() != pl::errOverflow)
            return QStringLiteral("unexpected error %1").arg(error.number());
        return {};
    }
    if (image.ImageType() == clsImage::Unknown && (image.Width() || image.Height() || image.Depth()))
        return QStringLiteral("a picture of unknown type has a size");
    return {};
}
