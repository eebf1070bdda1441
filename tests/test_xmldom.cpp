#include "support/apptest.h"
#include "support/errorof.h"

#include "platform/xmldom.h"

#include <QFile>
#include <QStringEncoder>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

class XmlDom : public AppTest { };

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

// In a child process with a time limit: a loader that waits on the pipe fails this test only.
TEST_F(XmlDom, AFileThatIsNotRegularIsNoDocumentAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exits with 0 when the pipe left the document without a root, as a missing file does.
    EXPECT_EXIT(
        {
            const QString pipe = filesPath(QStringLiteral("pipe.xml"));
            if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
                std::_Exit(1);
            ::alarm(20);
            pl::DOMDocument doc;
            if (!doc.loadXML(QStringLiteral("<r/>")))
                std::_Exit(1);
            const bool loaded = doc.load(pipe);
            std::_Exit(!loaded && doc.documentElement().isNothing() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");

    pl::DOMDocument doc;
    EXPECT_FALSE(doc.load(filesPath())) << "a folder";
    // A link to a document is followed.
    const QString target = writeFile(QStringLiteral("Files/target.xml"), "<r/>");
    ASSERT_TRUE(QFile::link(target, filesPath(QStringLiteral("link.xml"))));
    EXPECT_TRUE(doc.load(filesPath(QStringLiteral("link.xml"))));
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
    EXPECT_EQ(errorOf([&] { target.appendChild(doc.createCDATASection(QStringLiteral("x"))); }), pl::errObjectNotSet);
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
        QStringLiteral("carriage\r\nreturns\r\r"),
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

TEST_F(XmlDom, ACarriageReturnGivenAsAReferenceStaysOneThroughSaves)
{
    const QString path = writeFile(QStringLiteral("Files/cr.xml"), "<r><a>x&#13;&#10;y&#xD;</a><b c=\"&#13;\"/></r>\n");
    for (int round = 0; round < 3; ++round) {
        pl::DOMDocument doc;
        ASSERT_TRUE(doc.load(path));
        EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), QStringLiteral("x\r\ny\r"));
        doc.save(path);
        EXPECT_EQ(readFile(path), QByteArray("<r><a>x&#13;\ny&#13;</a><b c=\"&#13;\"/></r>\n"));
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
    doc.selectSingleNode(QStringLiteral("//item"))
        .selectSingleNode(QStringLiteral("title"))
        .setText(QStringLiteral("new"));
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
    EXPECT_EQ(
        readFile(path),
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a>caf\xE9</a><b>na\xEFve</b><c/></r>\n"));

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

namespace {

// The document the encoding cases load and save: the text of a in the file, b empty at first.
QByteArray encodingCase(const QByteArray& encoding, const QByteArray& a, const QByteArray& b)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<r><a>" + a + "</a>"
        + (b.isEmpty() ? QByteArray("<b/>") : "<b>" + b + "</b>") + "</r>\n";
}

// UTF-8 text as UTF-16 with its byte order mark.
QByteArray utf16(const QByteArray& utf8, bool bigEndian)
{
    QStringEncoder encoder(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                           QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

TEST_F(XmlDom, EachDeclaredEncodingKeepsEveryCharacterThroughThreeSaves)
{
    struct Case {
        const char* encoding;
        QByteArray aBytes; // a as the file holds it
        QString aText;
        QString bText; // given to b: the encoding holds it
        QByteArray bBytes;
        QString beyond; // a character the encoding has no room for; empty: none
    };
    const Case cases[] = {
        {"windows-1252", "caf\xE9 \x80 \x9C", QString::fromUtf8("café € œ"), QString::fromUtf8("naïve ™"),
         "na\xEFve \x99", QString::fromUtf8("☃")},
        {"latin-1", "caf\xE9", QString::fromUtf8("café"), QString::fromUtf8("über ½"),
         "\xFC"
         "ber \xBD",
         QString::fromUtf8("€")},
        {"ISO-8859-1", "\xC5ngstr\xF6m", QString::fromUtf8("Ångström"), QString::fromUtf8("© 2026"), "\xA9 2026",
         QString::fromUtf8("œ")},
        {"ISO-8859-15", "\xA4 5 \xBD", QString::fromUtf8("€ 5 œ"), QString::fromUtf8("Škoda"), "\xA6koda",
         QString::fromUtf8("½")},
        {"us-ascii", "cafe &amp; bar", QStringLiteral("cafe & bar"), QStringLiteral("plain"), "plain",
         QString::fromUtf8("é")},
        {"UTF-8", "caf\xC3\xA9", QString::fromUtf8("café"), QString::fromUtf8("☃ 日本"),
         "\xE2\x98\x83 \xE6\x97\xA5\xE6\x9C\xAC", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = writeFile(QStringLiteral("Files/e.xml"), encodingCase(c.encoding, c.aBytes, {}));
        const QByteArray expected = encodingCase(c.encoding, c.aBytes, c.bBytes);
        for (int round = 0; round < 3; ++round) {
            pl::DOMDocument doc;
            ASSERT_TRUE(doc.load(path)) << "round " << round;
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), c.aText);
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//b")).text(), round == 0 ? QString() : c.bText);
            doc.selectSingleNode(QStringLiteral("//b")).setText(c.bText);
            doc.save(path);
            EXPECT_EQ(readFile(path), expected) << "round " << round;
        }
        if (c.beyond.isEmpty())
            continue;
        // A character the encoding has no room for: the file goes over to UTF-8 and says so.
        const QString wide = c.bText + c.beyond;
        const QByteArray utf8 = encodingCase("UTF-8", c.aText.toUtf8().replace("&", "&amp;"), wide.toUtf8());
        for (int round = 0; round < 3; ++round) {
            pl::DOMDocument doc;
            ASSERT_TRUE(doc.load(path)) << "round " << round;
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), c.aText);
            doc.selectSingleNode(QStringLiteral("//b")).setText(wide);
            doc.save(path);
            EXPECT_EQ(readFile(path), utf8) << "round " << round;
        }
    }
}

TEST_F(XmlDom, AUtf16DocumentIsSavedInUtf16InItsByteOrder)
{
    const QString a = QString::fromUtf8("café ☃ 日本 𝄞");
    const QString b = QString::fromUtf8("Grüße & <mehr> 𝄞");
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const QString path =
            writeFile(QStringLiteral("Files/u.xml"), utf16(encodingCase("UTF-16", a.toUtf8(), {}), bigEndian));
        const QByteArray expected = utf16(encodingCase("UTF-16", a.toUtf8(),
                                                       "Gr\xC3\xBC\xC3\x9F"
                                                       "e &amp; &lt;mehr&gt; \xF0\x9D\x84\x9E"),
                                          bigEndian);
        for (int round = 0; round < 3; ++round) {
            pl::DOMDocument doc;
            ASSERT_TRUE(doc.load(path)) << "round " << round;
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), a);
            doc.selectSingleNode(QStringLiteral("//b")).setText(b);
            doc.save(path);
            EXPECT_EQ(readFile(path), expected) << "round " << round;
        }
    }
}

TEST_F(XmlDom, AFileWhoseEncodingCannotBeReadIsNoDocument)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"malformed declaration", "<?xml verencoding=\"ISO-8859-1\"?>\n<r>caf\xE9</r>\n"},
        {"declaration without version", "<?xml encoding=\"UTF-8\"?><r/>"},
        {"empty declaration", "<?xml?><r/>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?><r/>"},
        {"byte not in the encoding", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><r>caf\xE9</r>"},
        {"Latin-1 bytes in a file that names no encoding", "<r>caf\xE9</r>"},
        {"Latin-1 bytes in a file that names UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>caf\xE9</r>"},
        {"reference to a lone surrogate", "<r a=\"&#xD800;\"/>"},
        {"reference beyond Unicode", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>&#x110000;</r>"},
        {"reference to the character 0, text after it", "<r><a>kept&#0;lost</a></r>"},
        {"declaration after a comment", "<!-- c --><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>"},
        {"declaration after blanks", "  <?xml version=\"1.0\"?><r/>"},
        {"upper-case declaration", "<?XML version=\"1.0\"?><r/>"},
        {"UTF-16 named in single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>"},
        {"UTF-8 mark before another encoding", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>"},
        {"UTF-16 mark before another encoding", utf16("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>", false)},
        {"UTF-16 of the other byte order", utf16("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><r/>", false)},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(QStringLiteral("Files/x.xml"), c.content);
        pl::DOMDocument doc;
        EXPECT_FALSE(doc.load(path)) << c.name;
        EXPECT_TRUE(doc.documentElement().isNothing()) << c.name;
        EXPECT_EQ(errorOf([&] { doc.save(path); }), pl::errObjectNotSet) << c.name;
        EXPECT_EQ(readFile(path), c.content) << c.name;
    }
    // What the rules above must not catch.
    const QByteArray fine[] = {
        "<?xml version='1.1' encoding='ISO-8859-1' standalone='no' ?><r/>",
        "<?xml-stylesheet href=\"a.css\"?><r/>",
        "<r><![CDATA[&#0;]]><!-- &#0; -->&#9;&#x10FFFF;&#65533;&amp;#0;</r>",
        utf16("<r>no declaration</r>", true),
    };
    for (const QByteArray& content : fine) {
        pl::DOMDocument doc;
        EXPECT_TRUE(doc.load(writeFile(QStringLiteral("Files/f.xml"), content))) << content.toStdString();
    }
}

namespace {

// The text in an encoding of ICU's, with its byte order mark where asked.
QByteArray encoded(const QString& text, const char* encoding, bool bom = false)
{
    QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    EXPECT_TRUE(encoder.isValid()) << encoding;
    const QByteArray bytes = encoder.encode(text);
    EXPECT_FALSE(encoder.hasError()) << encoding;
    return bytes;
}

} // namespace

TEST_F(XmlDom, ALeadingFeffIsACharacterOfTheTextInEveryEncoding)
{
    const QString feff(QChar(0xFEFF));
    struct Case {
        const char* declared;
        const char* bytes; // the encoder of the file's bytes
        bool bom;
        bool reference; // the encoding has no room for U+FEFF: the file gives it as a reference
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", false, false},          {"UTF-8", "UTF-8", true, false},
        {"UTF-16", "UTF-16LE", true, false},       {"UTF-16", "UTF-16BE", true, false},
        {"UTF-32", "UTF-32LE", true, false},       {"UTF-32", "UTF-32BE", true, false},
        {"GB18030", "GB18030", false, false},      {"windows-1252", "windows-1252", false, true},
        {"ISO-8859-1", "ISO-8859-1", false, true}, {"Shift_JIS", "Shift_JIS", false, true},
        {"KOI8-R", "KOI8-R", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + (c.bom ? " with a byte order mark" : ""));
        // A reference means itself in a CDATA section: there the character stands as it is.
        const QString mark = c.reference ? QStringLiteral("&#xFEFF;") : feff;
        const QString section = c.reference ? mark + QStringLiteral("b") : QStringLiteral("<![CDATA[%1b]]>").arg(feff);
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<r><a>%2a</a><b>%3</b>"
                                           "<c>%2%2c</c><d/></r>\n")
                                .arg(QString::fromLatin1(c.declared), mark, section);
        const QString path = writeFile(QStringLiteral("Files/feff.xml"), encoded(xml, c.bytes, c.bom));
        for (int round = 0; round < 2; ++round) {
            pl::DOMDocument doc;
            ASSERT_TRUE(doc.load(path)) << "round " << round;
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), feff + QStringLiteral("a"));
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//b")).text(), feff + QStringLiteral("b"));
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//c")).text(), feff + feff + QStringLiteral("c"));
            EXPECT_TRUE(doc.documentElement().text().startsWith(feff + QStringLiteral("a") + feff));
            EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//d")).text(),
                      round == 0 ? QString() : feff + QStringLiteral("d"));
            doc.selectSingleNode(QStringLiteral("//d")).setText(feff + QStringLiteral("d"));
            doc.save(path);
        }
    }
}

TEST_F(XmlDom, ReferencesXmlDefinesReadAsTheirCharactersAndAreWrittenSo)
{
    const QString path =
        writeFile(QStringLiteral("Files/refs.xml"),
                  "<r t=\"&lt;&amp;&gt;&quot;&apos;&#9;&#x41;\"><a>&lt;b&gt; &amp; &quot;q&quot; &apos;"
                  "&#65;&#x42;&#x1F600;&#0000067;&#xD7FF;&#xE000;&#xFFFD;</a></r>");
    const QString text = QStringLiteral("<b> & \"q\" 'AB") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("C")
        + QChar(0xD7FF) + QChar(0xE000) + QChar(0xFFFD);
    for (int round = 0; round < 2; ++round) {
        pl::DOMDocument doc;
        ASSERT_TRUE(doc.load(path)) << "round " << round;
        EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), text);
        doc.save(path);
        EXPECT_TRUE(readFile(path).startsWith("<r t=\"&lt;&amp;>&quot;'&#09;A\"><a>&lt;b&gt; &amp; \"q\" 'AB"))
            << readFile(path).toStdString();
    }
}

TEST_F(XmlDom, WhatTheTreeCannotHoldFaithfullyIsNoDocument)
{
    // Each would open and then be saved changed: an entity left as its name and written back
    // escaped, a character that no XML reader takes.
    const char* const bodies[] = {
        "<r><title>a&nbsp;b</title></r>",
        "<!DOCTYPE r [<!ENTITY co \"Acme\">]><r><title>&co;</title></r>",
        "<!DOCTYPE r [<!ENTITY co \"Acme\">]><r a=\"&co;\"/>",
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"secret.txt\">]><r>&e;</r>",
        "<r>&#1;</r>",
        "<r a=\"&#x1;\"/>",
        "<r>&#xFFFE;&#xFFFF;</r>",
        "<r>&#X41;</r>",
        "<r>&#;&#x;</r>",
        "<r>a & b</r>",
        "<r>&amp</r>",
        "<r>&#65</r>",
        "<r>\x01</r>",
        "<r a=\"\x0B\"/>",
        "<!-- \x1F --><r/>",
        "<r>\xEF\xBF\xBE</r>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        for (const char* encoding : {"UTF-8", "ISO-8859-1", "UTF-16LE"}) {
            SCOPED_TRACE(encoding);
            QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" + body;
            if (QByteArray(encoding) == "UTF-16LE")
                content = encoded(QString::fromUtf8(content), "UTF-16LE", true);
            else if (QByteArray(body).contains('\xEF') && QByteArray(encoding) == "ISO-8859-1")
                continue; // letters there
            const QString path = writeFile(QStringLiteral("Files/x.xml"), content);
            pl::DOMDocument doc;
            EXPECT_FALSE(doc.load(path));
            EXPECT_TRUE(doc.documentElement().isNothing());
            EXPECT_EQ(errorOf([&] { doc.save(path); }), pl::errObjectNotSet);
            EXPECT_EQ(readFile(path), content);
        }
        pl::DOMDocument doc;
        EXPECT_FALSE(doc.loadXML(QString::fromUtf8(body)));
    }
    // An entity the document declares and never uses is no obstacle: the DTD is kept as it is.
    const QByteArray unused = "<!DOCTYPE r [<!ENTITY co \"Acme &amp; Co\">]>\n<r>&amp; &#x26;</r>\n";
    const QString path = writeFile(QStringLiteral("Files/dtd.xml"), unused);
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("& &"));
    doc.save(path);
    EXPECT_EQ(readFile(path), QByteArray("<!DOCTYPE r [<!ENTITY co \"Acme &amp; Co\">]>\n<r>&amp; &amp;</r>\n"));
}

// In a child process with a time limit: a DTD read from a named pipe would wait for ever.
TEST_F(XmlDom, NothingADocumentTypeNamesIsFetched)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString pipe = filesPath(QStringLiteral("dtd.pipe"));
            if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
                std::_Exit(1);
            ::alarm(20);
            const QByteArray name = QFile::encodeName(pipe);
            const QByteArray content = "<!DOCTYPE r SYSTEM \"" + name + "\" [<!ENTITY e SYSTEM \"" + name
                + "\"><!ENTITY % p SYSTEM \"" + name + "\"> %p;]>\n<r>x</r>\n";
            const QString path = writeFile(QStringLiteral("Files/d.xml"), content);
            pl::DOMDocument doc;
            if (!doc.load(path) || doc.documentElement().text() != QStringLiteral("x"))
                std::_Exit(2);
            doc.save(path);
            std::_Exit(readFile(path) == content ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(XmlDom, CharactersXmlCannotCarryAreLeftOutOfWhatIsWritten)
{
    const QString given = QStringLiteral("a") + QChar(0x1) + QStringLiteral("b\tc") + QChar(0xFFFE) + QChar(0x1F)
        + QStringLiteral("d\r\n") + QChar(0xFFFF);
    const QString kept = QStringLiteral("ab\tcd\r\n");
    pl::DOMDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><a/><b/></r>")));
    doc.selectSingleNode(QStringLiteral("//a")).setText(given);
    doc.selectSingleNode(QStringLiteral("//b")).appendChild(doc.createCDATASection(given));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//a")).text(), kept);
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//b")).text(), kept);
    const QString path = filesPath(QStringLiteral("c.xml"));
    doc.save(path);
    pl::DOMDocument back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.selectSingleNode(QStringLiteral("//a")).text(), kept);
    EXPECT_EQ(back.selectSingleNode(QStringLiteral("//b")).text(), kept);
}

// The file is read and checked in pieces: what the check looks at may be cut between two.
TEST_F(XmlDom, ALargeFileIsJudgedAlikeWhereverItsPiecesEnd)
{
    constexpr int kPiece = 256 * 1024;
    struct Case {
        const char* at; // placed across the end of each of the first pieces
        bool loads;
        const char* text; // what it reads as
    };
    const Case cases[] = {
        {"\xE2\x98\x83", true, "\xE2\x98\x83"},
        {"\xF0\x9D\x84\x9E", true, "\xF0\x9D\x84\x9E"},
        {"&amp;", true, "&"},
        {"&#x1F600;", true, "\xF0\x9F\x98\x80"},
        {"&#0000000000000000065;", true, "A"},
        {"\x01", false, nullptr},
        {"\xE2\x98", false, nullptr},
        {"&nbsp;", false, nullptr},
        {"&#1;", false, nullptr},
    };
    const QByteArray head = "<r><a>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const QByteArray at(c.at);
        for (qsizetype shift = 0; shift < at.size(); ++shift) {
            // at begins `shift` bytes before the end of the first and the second piece.
            QByteArray content = head;
            QByteArray expected;
            for (int piece = 1; piece <= 2; ++piece) {
                const qsizetype fill = piece * kPiece - shift - content.size();
                content += QByteArray(fill, 'x') + at;
                expected += QByteArray(fill, 'x') + (c.text ? QByteArray(c.text) : QByteArray());
            }
            content += "</a></r>";
            pl::DOMDocument doc;
            const QString path = writeFile(QStringLiteral("Files/big.xml"), content);
            ASSERT_EQ(doc.load(path), c.loads) << "shift " << shift;
            if (c.loads) {
                EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//a")).text().toUtf8() == expected)
                    << "shift " << shift;
            }
        }
    }
}

// The reply's reader hands its text over in UTF-8, to be read in place: it is judged as a text
// given to loadXML, and bytes that are no UTF-8 of XML's characters are no document.
TEST_F(XmlDom, TextGivenInUtf8IsReadAsLoadXMLReadsIt)
{
    pl::DOMDocument doc;
    const QString feff(QChar(0xFEFF));
    ASSERT_TRUE(doc.loadUtf8(QStringLiteral("<r><e>%1Ren\u00e9 &amp; 1</e></r>").arg(feff).toUtf8()));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//e")).text(), feff + QStringLiteral("Ren\u00e9 & 1"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case refused[] = {
        {"a byte that begins no character", "<r>\xFF</r>"},
        {"a character cut short", "<r>\xC3</r>"},
        {"an overlong form", "<r>\xC0\xAF</r>"},
        {"a surrogate", "<r>\xED\xA0\x80</r>"},
        {"a zero", QByteArray("<r>a\0b</r>", 10)},
        {"a zero after the root", QByteArray("<r/>\0", 5)},
        {"an entity XML does not define", "<r>&nbsp;</r>"},
        {"empty", ""},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(doc.loadUtf8(c.bytes)) << c.name;
        EXPECT_TRUE(doc.documentElement().isNothing()) << c.name;
    }
}
