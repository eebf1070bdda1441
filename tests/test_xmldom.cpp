#include "support/apptest.h"
#include "support/errorof.h"

#include "platform/xmldom.h"

#include <QFile>

class XmlDom : public AppTest {};

TEST_F(XmlDom, OnlyAWellFormedFileHasARoot)
{
    struct Case {
        const char* name;
        const char* content; // nullptr: no file
        bool loads;
    };
    const Case cases[] = {
        {"missing", nullptr, false},
        {"empty", "", false},
        {"blank", "  \n", false},
        {"mismatched tags", "<a><b>x</c></a>", false},
        {"unclosed", "<a><b>x</b>", false},
        {"two roots", "<a/><b/>", false},
        {"text beside the root", "hello <a/>", false},
        {"not xml", "just words", false},
        {"minimal", "<a/>", true},
        {"declaration and comment", "<?xml version=\"1.0\"?>\n<!-- c -->\n<a/>\n", true},
        {"byte order mark", "\xEF\xBB\xBF<a/>", true},
    };
    for (const Case& c : cases) {
        const QString path = filesPath(QString::fromLatin1(c.name));
        if (c.content)
            writeFile(QStringLiteral("Files/") + QString::fromLatin1(c.name), QByteArray(c.content));
        pl::DOMDocument doc;
        EXPECT_EQ(doc.load(path), c.loads) << c.name;
        EXPECT_EQ(doc.documentElement().isNothing(), !c.loads) << c.name;
        EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).isNothing(), !c.loads) << c.name;
    }
}

TEST_F(XmlDom, SelectsTheFirstElementInDocumentOrder)
{
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<item><x><item>inner</item></x><word>1</word><word>2</word>"
                                           "<deep><word>3</word></deep></item>")));
    const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
    ASSERT_FALSE(item.isNothing());
    EXPECT_EQ(item.nodeName(), QStringLiteral("item")) << "the root itself counts";
    EXPECT_EQ(item.selectSingleNode(QStringLiteral("word")).text(), QStringLiteral("1"));
    EXPECT_TRUE(item.selectSingleNode(QStringLiteral("missing")).isNothing());
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//deep")).selectSingleNode(QStringLiteral("word")).text(),
              QStringLiteral("3"));
}

TEST_F(XmlDom, NothingRaisesObjectNotSet)
{
    const pl::DOMNode nothing;
    pl::DOMNode target = nothing;
    EXPECT_EQ(errorOf([&] { nothing.text(); }), pl::errObjectNotSet);
    EXPECT_EQ(errorOf([&] { target.setText(QStringLiteral("x")); }), pl::errObjectNotSet);
    EXPECT_EQ(errorOf([&] { nothing.selectSingleNode(QStringLiteral("x")); }), pl::errObjectNotSet);
    pl::DOMDocument doc;
    EXPECT_EQ(errorOf([&] { target.appendChild(doc.createCDATASection(QStringLiteral("x"))); }),
              pl::errObjectNotSet);
}

TEST_F(XmlDom, TextJoinsTextAndCDataAndSetTextReplacesTheContent)
{
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><e>a<![CDATA[<b>]]>c<!-- n --><![CDATA[d]]></e></r>")));
    pl::DOMNode e = doc.selectSingleNode(QStringLiteral("//e"));
    EXPECT_EQ(e.text(), QStringLiteral("a<b>cd"));
    e.setText(QStringLiteral("plain & <simple>"));
    EXPECT_EQ(e.text(), QStringLiteral("plain & <simple>"));
    e.setText(QString());
    EXPECT_EQ(QString::fromUtf8(doc.xml()), QStringLiteral("<r><e/></r>\n"));
    e.appendChild(doc.createCDATASection(QStringLiteral("x")));
    EXPECT_EQ(QString::fromUtf8(doc.xml()), QStringLiteral("<r><e><![CDATA[x]]></e></r>\n"));
}

TEST_F(XmlDom, ValuesSurviveASaveAndALoad)
{
    const QString values[] = {
        QStringLiteral("a < b && c > d"),
        QStringLiteral("end ]]> of section"),
        QStringLiteral("]]>]]>"),
        QStringLiteral("line one\nline two\n\n"),
        QStringLiteral("  blanks kept  "),
        QStringLiteral("Grüße, ☃ and 日本語"),
        QStringLiteral("\"quotes\" and 'apostrophes'"),
    };
    for (bool cdata : {true, false}) {
        for (const QString& value : values) {
            pl::DOMDocument doc;
            ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><e>old</e></r>")));
            pl::DOMNode e = doc.selectSingleNode(QStringLiteral("//e"));
            if (cdata) {
                e.setText(QString());
                e.appendChild(doc.createCDATASection(value));
            } else {
                e.setText(value);
            }
            const QString path = filesPath(QStringLiteral("v.xml"));
            doc.save(path);
            pl::DOMDocument back;
            ASSERT_TRUE(back.load(path)) << value.toStdString();
            EXPECT_EQ(back.selectSingleNode(QStringLiteral("//e")).text(), value) << "cdata " << cdata;
        }
    }
}

TEST_F(XmlDom, SaveCarriesOverEverythingTheFileHeld)
{
    const QByteArray original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!-- kept comment -->\n"
                                "<?app instruction?>\n"
                                "<root version=\"2\" xmlns:x=\"urn:x\">\n"
                                "  <other a=\"1\">keep &amp; me</other>\n"
                                "  <item>\n"
                                "    <title>old</title>\n"
                                "    <empty/>\n"
                                "  </item>\n"
                                "</root>\n";
    const QString path = writeFile(QStringLiteral("Files/t.xml"), original);
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.selectSingleNode(QStringLiteral("//item")).selectSingleNode(QStringLiteral("title")).setText(
        QStringLiteral("new"));
    doc.save(path);
    QByteArray expected = original;
    expected.replace("<title>old</title>", "<title>new</title>");
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(XmlDom, AFailedSaveRaisesAndLeavesTheOldFileWhole)
{
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r>new</r>")));

    const QString readOnly = writeFile(QStringLiteral("Files/ro.xml"), "<r>old</r>");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_NE(errorOf([&] { doc.save(readOnly); }), 0);
    EXPECT_EQ(readFile(readOnly), QByteArray("<r>old</r>"));

    EXPECT_NE(errorOf([&] { doc.save(appPath() + QStringLiteral("/NoSuchFolder/x.xml")); }), 0);

    const QString kept = writeFile(QStringLiteral("Files/kept.xml"), "<r>old</r>");
    pl::DOMDocument empty;
    EXPECT_FALSE(empty.load(filesPath(QStringLiteral("missing.xml"))));
    EXPECT_EQ(errorOf([&] { empty.save(kept); }), pl::errObjectNotSet) << "no root, nothing to write";
    EXPECT_EQ(readFile(kept), QByteArray("<r>old</r>"));
}

TEST_F(XmlDom, ALatin1DocumentKeepsEveryCharacterItIsGiven)
{
    const QString path = writeFile(QStringLiteral("Files/l.xml"),
                                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a>caf\xE9</a><b/><c/></r>\n");
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), QString::fromUtf8("caf\u00e9"));
    // Only Latin-1 letters: the file stays Latin-1.
    doc.selectSingleNode(QStringLiteral("//b")).setText(QString::fromUtf8("na\u00efve"));
    doc.save(path);
    EXPECT_EQ(readFile(path), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a>caf\xE9</a><b>na\xEFve</b><c/></r>\n"));

    // Letters beyond Latin-1, plain and in a CDATA section, come back as given.
    const QString wide = QString::fromUtf8("5 \u20ac \u2603 \u65e5");
    doc.selectSingleNode(QStringLiteral("//b")).setText(wide);
    pl::DOMNode c = doc.selectSingleNode(QStringLiteral("//c"));
    c.appendChild(doc.createCDATASection(wide));
    doc.save(path);
    pl::DOMDocument back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.selectSingleNode(QStringLiteral("//a")).text(), QString::fromUtf8("caf\u00e9"));
    EXPECT_EQ(back.selectSingleNode(QStringLiteral("//b")).text(), wide);
    EXPECT_EQ(back.selectSingleNode(QStringLiteral("//c")).text(), wide);
}
