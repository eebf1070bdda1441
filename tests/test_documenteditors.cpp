#include "support/editortest.h"
#include "support/mainwindow.h"
#include "support/signin.h"

#include "editors/categories.h"
#include "platform/screen.h"
#include "services/countries.h"

#include <QDir>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

// The two kinds of linked documents and how the tree menu and the window tell them.
struct KindCase {
    const char* form;
    const char* createKey;
    const char* openKey;
    const char* extension;
    const char* captionPrefix;
    const char* loadCaption;
    const char* activateStatus;
    const char* newCaption;
    const char* newStatus;
    const char* openTitle;
    const char* saveTitle;
    const char* filter;
    const char* templateName;
    bool summary;
};

const KindCase kKinds[] = {
    {"frmPressRelease", "PRC", "PRO", ".prd", "Press Release - ", "Press Release", "Press release",
     "Press Release - New Press Release", "Creating press release...", "Open Press Release", "Save Press Release",
     "Press Release File (*.prd)|*.prd", "pelmorpr.prd", true},
    {"frmArticle", "ABC", "ABO", ".abd", "Article/Blog - ", "Article / Blog", "Article/Blog",
     "Article/Blog - New Article/Blog", "Creating article/blog...", "Open Article/Blog", "Save Article/Blog",
     "Article/Blog File (*.abd)|*.abd", "pelmorab.abd", false},
};

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class DocumentEditors : public EditorTest {
protected:
    EditorForm& create(const KindCase& k)
    {
        click(S(k.createKey));
        return editor(S(k.form));
    }
    // Opens a file through the tree menu's "Open File" leaf.
    EditorForm& open(const KindCase& k, const QString& path)
    {
        pl::CommonDialogSeam::setNextPath(path);
        click(S(k.openKey));
        return editor(S(k.form));
    }
    void saveAs(EditorForm& f, const QString& path)
    {
        pl::CommonDialogSeam::setNextPath(path);
        button(f, "Save")->click();
    }
    // A document of the kind from its template with the item's elements given.
    QString writeDocument(const KindCase& k, const QString& name, const QMap<QString, QString>& values)
    {
        pl::DOMDocument doc;
        EXPECT_TRUE(doc.load(appPath() + QStringLiteral("/Templates/") + S(k.templateName)));
        const pl::DOMNode item = doc.selectSingleNode(QStringLiteral("//item"));
        for (auto it = values.begin(); it != values.end(); ++it) {
            pl::DOMNode e = item.selectSingleNode(it.key());
            if (e.isNothing())
                e = doc.selectSingleNode(QStringLiteral("//") + it.key());
            e.setText(it.value());
        }
        doc.save(filesPath(name));
        return filesPath(name);
    }
};

TEST_F(DocumentEditors, EveryFieldComesBackAsSavedThroughTheTreeMenu)
{
    signInState().gboolLoggedIn = true;
    signInState().gstrMemberID = QStringLiteral("M-17");
    signInState().gstrFirstName = QStringLiteral("Ana");
    signInState().gvarLastName = QStringLiteral("Ruiz");
    signInState().gstrCountry = QStringLiteral("Spain");
    signInState().gstrUserName = QStringLiteral("ana@example.org");
    const QString tricky = QStringLiteral("a < b & c > d ]]> \"q\"\nsecond line\nGrüße ☃");
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.form);
        pl::MessageBoxSeam::clear();
        EditorForm& f = create(k);
        ASSERT_TRUE(f.Visible());
        EXPECT_EQ(f.Caption(), S(k.newCaption));
        EXPECT_EQ(status(), S(k.newStatus));
        EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral("Ana Ruiz"));
        EXPECT_EQ(combo(f, "Country")->currentText(), QStringLiteral("Spain"));

        combo(f, "Category")->setCurrentIndex(41);
        line(f, "Title")->setText(QStringLiteral("Title ]]> & <b>"));
        if (k.summary) {
            plain(f, "Summary")->setPlainText(tricky + QStringLiteral(" summary"));
            plain(f, "AboutUs")->setPlainText(tricky + QStringLiteral(" about"));
        }
        plain(f, "Content")->setPlainText(tricky);
        line(f, "MetaKeyword")->setText(QStringLiteral("k1 & <k2>"));
        plain(f, "MetaDescription")->setPlainText(QStringLiteral("meta\nline ]]>"));
        line(f, "Position")->setText(QStringLiteral("CEO"));
        line(f, "Company")->setText(QStringLiteral("R&D <Ltd> ]]>"));
        line(f, "Email")->setText(QStringLiteral("x@y.z"));
        combo(f, "Country")->setCurrentIndex(countryList().size() - 1);
        line(f, "Website")->setText(QStringLiteral("http://a.b/?x=1&y=2"));
        line(f, "ContactNumber")->setText(QStringLiteral("+34 1"));
        for (int i = 1; i <= 3; ++i) {
            line(f, QStringLiteral("Word%1").arg(i).toLatin1().constData())->setText(QStringLiteral("w%1 <&>").arg(i));
            line(f, QStringLiteral("Link%1").arg(i).toLatin1().constData())->setText(QStringLiteral("l%1?a&b").arg(i));
        }
        const QString logo = writePicture(QStringLiteral("elsewhere/logo.png"), Qt::red);
        pl::CommonDialogSeam::setNextPath(logo);
        button(f, "OpenLogo")->click();
        EXPECT_TRUE(QFile::exists(filesPath(QStringLiteral("logo.png")))) << "copied into Files";

        const QString name = QStringLiteral("spring.launch") + S(k.extension);
        saveAs(f, filesPath(name));
        EXPECT_EQ(f.Caption(), S(k.captionPrefix) + QStringLiteral("spring"));
        EXPECT_EQ(status(), QStringLiteral("spring saved"));
        EXPECT_TRUE(reports().isEmpty()) << reports().join(QStringLiteral(",")).toStdString();

        const QString saved = QString::fromUtf8(readFile(filesPath(name)));
        EXPECT_TRUE(saved.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--")));
        EXPECT_TRUE(saved.contains(QStringLiteral("<memberid><![CDATA[M-17]]></memberid>")));
        EXPECT_TRUE(saved.contains(QStringLiteral("<category>Travel</category>")));
        EXPECT_TRUE(saved.contains(QStringLiteral("<mkeyword>k1 &amp; &lt;k2&gt;</mkeyword>")));
        EXPECT_TRUE(saved.contains(QStringLiteral("<title><![CDATA[Title ]]")));
        EXPECT_TRUE(saved.contains(QStringLiteral("<logo>logo.png</logo>")));
        EXPECT_LT(saved.indexOf(QStringLiteral("<title>")), saved.indexOf(QStringLiteral("<category>")))
            << "the template's order";

        // Everything emptied, then read back.
        button(f, "New")->click();
        EXPECT_TRUE(line(f, "Title")->text().isEmpty());
        signInState().gboolLoggedIn = false;
        button(f, "New")->click();
        EXPECT_TRUE(line(f, "AuthorName")->text().isEmpty());
        EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("M-17"));
        EditorForm& g = open(k, filesPath(name));
        signInState().gboolLoggedIn = true;
        EXPECT_EQ(&g, &f);
        EXPECT_EQ(f.Caption(), S(k.captionPrefix) + QStringLiteral("spring"));
        EXPECT_EQ(status(), QStringLiteral("spring opened"));
        EXPECT_EQ(EditorFormTest::fileToOpen(f), name);
        EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("M-17"));
        EXPECT_EQ(combo(f, "Category")->currentIndex(), 41);
        EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("Title ]]> & <b>"));
        if (k.summary) {
            EXPECT_EQ(plain(f, "Summary")->toPlainText(), tricky + QStringLiteral(" summary"));
            EXPECT_EQ(plain(f, "AboutUs")->toPlainText(), tricky + QStringLiteral(" about"));
        }
        EXPECT_EQ(plain(f, "Content")->toPlainText(), tricky);
        EXPECT_EQ(line(f, "MetaKeyword")->text(), QStringLiteral("k1 & <k2>"));
        EXPECT_EQ(plain(f, "MetaDescription")->toPlainText(), QStringLiteral("meta\nline ]]>"));
        EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral("Ana Ruiz"));
        EXPECT_EQ(line(f, "Position")->text(), QStringLiteral("CEO"));
        EXPECT_EQ(line(f, "Company")->text(), QStringLiteral("R&D <Ltd> ]]>"));
        EXPECT_EQ(line(f, "Email")->text(), QStringLiteral("x@y.z"));
        EXPECT_EQ(combo(f, "Country")->currentText(), QStringLiteral("Zimbabwe"));
        EXPECT_EQ(line(f, "Website")->text(), QStringLiteral("http://a.b/?x=1&y=2"));
        EXPECT_EQ(line(f, "ContactNumber")->text(), QStringLiteral("+34 1"));
        EXPECT_EQ(line(f, "LogoFileName")->text(), QStringLiteral("logo.png"));
        EXPECT_EQ(shownColour(image(f, "Logo")), QColor(Qt::red));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(line(f, QStringLiteral("Word%1").arg(i).toLatin1().constData())->text(),
                      QStringLiteral("w%1 <&>").arg(i));
            EXPECT_EQ(line(f, QStringLiteral("Link%1").arg(i).toLatin1().constData())->text(),
                      QStringLiteral("l%1?a&b").arg(i));
        }
        EXPECT_TRUE(reports().isEmpty());

        // A later save writes in place, with no dialog.
        const int dialogs = pl::CommonDialogSeam::shown().size();
        line(f, "Title")->setText(QStringLiteral("Changed"));
        button(f, "Save")->click();
        EXPECT_EQ(pl::CommonDialogSeam::shown().size(), dialogs);
        EXPECT_TRUE(readFile(filesPath(name)).contains("<title><![CDATA[Changed]]></title>"));
        EXPECT_EQ(status(), QStringLiteral("spring saved"));
    }
}

TEST_F(DocumentEditors, OpenAndSaveWithoutEditsKeepEveryText)
{
    // Characters a text box could turn into others, a leading U+FEFF that a reader could take for a
    // byte order mark, and a text longer than a one-line box takes by default.
    const QString unusual = QChar(0xFEFF) + QString::fromUtf8("a\u00a0b \u2028c\n\nd\t ");
    const QString longText = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.form);
        QMap<QString, QString> values{{QStringLiteral("title"), longText},
                                      {QStringLiteral("content"), unusual},
                                      {QStringLiteral("mdescription"), unusual},
                                      {QStringLiteral("mkeyword"), unusual},
                                      {QStringLiteral("word"), longText}};
        if (k.summary) {
            values.insert(QStringLiteral("description"), unusual);
            values.insert(QStringLiteral("aboutus"), unusual);
        }
        const QString name = QStringLiteral("same") + S(k.extension);
        const QString path = writeDocument(k, name, values);
        EditorForm& f = open(k, path);
        button(f, "Save")->click();
        EXPECT_EQ(status(), QStringLiteral("same saved"));
        pl::DOMDocument saved;
        ASSERT_TRUE(saved.load(path));
        const pl::DOMNode item = saved.selectSingleNode(QStringLiteral("//item"));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const pl::DOMNode e = it.key() == QLatin1String("word")
                ? saved.selectSingleNode(QStringLiteral("//wlinks1")).selectSingleNode(it.key())
                : item.selectSingleNode(it.key());
            EXPECT_TRUE(e.text() == it.value()) << it.key().toStdString();
        }
        f.Unload();
    }
}

TEST_F(DocumentEditors, WindowTextsListsAndDialogs)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.form);
        EditorForm& f = editor(S(k.form));
        f.Show();
        EXPECT_EQ(f.Caption(), S(k.loadCaption));
        EXPECT_EQ(ctl<QLabel>(f, "Label8")->text(), S(k.loadCaption));
        EXPECT_EQ(status(), S(k.activateStatus));
        EXPECT_TRUE(appMain::mnuClose()->isEnabled());
        EXPECT_EQ(f.pos(), pl::pointFromTwips(75, 75));
        EXPECT_EQ(ctl<QWidget>(f, "LogoSection")->isEnabled(), k.summary) << "disabled at load in the article";
        EXPECT_EQ(f.widget()->findChild<QWidget*>(QStringLiteral("Summary")) != nullptr, k.summary);
        EXPECT_EQ(f.widget()->findChild<QWidget*>(QStringLiteral("AboutUs")) != nullptr, k.summary);
        EXPECT_EQ(button(f, "New")->text(), k.summary ? QStringLiteral("&New") : QStringLiteral("New"));
        QComboBox* category = combo(f, "Category");
        ASSERT_EQ(category->count(), 42);
        EXPECT_EQ(category->itemText(0), QStringLiteral("Art & Entertainment"));
        EXPECT_EQ(category->itemText(41), QStringLiteral("Travel"));
        EXPECT_EQ(category->currentIndex(), -1);
        QComboBox* country = combo(f, "Country");
        ASSERT_EQ(country->count(), 240);
        EXPECT_EQ(country->itemText(1), QStringLiteral("Aringland Islands"));
        EXPECT_EQ(country->currentIndex(), -1);

        pl::CommonDialogSeam::clear();
        pl::CommonDialogSeam::setNextCancel();
        button(f, "Open")->click();
        pl::CommonDialogSeam::setNextCancel();
        button(f, "Save")->click();
        button(f, "New")->click();
        pl::CommonDialogSeam::setNextCancel();
        button(f, "OpenLogo")->click();
        const auto& shown = pl::CommonDialogSeam::shown();
        ASSERT_EQ(shown.size(), 3);
        EXPECT_FALSE(shown[0].save);
        EXPECT_EQ(shown[0].title, S(k.openTitle));
        EXPECT_EQ(shown[0].filter, S(k.filter));
        EXPECT_TRUE(shown[0].fileMustExist);
        EXPECT_FALSE(shown[0].overwritePrompt);
        EXPECT_EQ(shown[0].folder, filesPath());
        EXPECT_TRUE(shown[1].save);
        EXPECT_EQ(shown[1].title, S(k.saveTitle));
        EXPECT_EQ(shown[1].filter, S(k.filter));
        EXPECT_TRUE(shown[1].overwritePrompt);
        EXPECT_FALSE(shown[1].fileMustExist);
        EXPECT_EQ(shown[1].proposedName, filesPath(S(k.extension))) << "an empty title proposes the bare extension";
        EXPECT_EQ(shown[2].title, QStringLiteral("Open Image"));
        EXPECT_EQ(shown[2].filter, QStringLiteral("Image File (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png"));
        EXPECT_TRUE(shown[2].fileMustExist);
        EXPECT_FALSE(shown[2].overwritePrompt);
        EXPECT_TRUE(boxes().isEmpty()) << "a cancel shows no message";

        button(f, "Close")->click();
        settle();
        EXPECT_FALSE(f.IsLoaded());
        EXPECT_EQ(status(), QStringLiteral("Ready"));
        EXPECT_FALSE(appMain::mnuClose()->isEnabled());
    }
}

TEST_F(DocumentEditors, FirstSaveProposesTheTitleAndWritesIntoFilesOnly)
{
    const KindCase& k = kKinds[0];
    EditorForm& f = create(k);
    line(f, "Title")->setText(QStringLiteral("Q3 results"));
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Save")->click();
    EXPECT_EQ(pl::CommonDialogSeam::shown().last().proposedName, filesPath(QStringLiteral("Q3 results.prd")));
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(EditorFormTest::fileToOpen(f).isEmpty());
    EXPECT_TRUE(QDir(filesPath()).entryList(QDir::Files).isEmpty()) << "nothing written";

    // Chosen in another folder, typed without extension: written into Files under that name.
    QDir(appPath()).mkpath(QStringLiteral("other"));
    saveAs(f, appPath() + QStringLiteral("/other/plain"));
    EXPECT_EQ(pl::CommonDialogSeam::shown().size(), 2) << "the dialog again after the cancel";
    EXPECT_TRUE(QFile::exists(filesPath(QStringLiteral("plain"))));
    EXPECT_FALSE(QFile::exists(appPath() + QStringLiteral("/other/plain")));
    EXPECT_EQ(f.Caption(), QStringLiteral("Press Release - plain"));
    EXPECT_EQ(status(), QStringLiteral("plain saved"));
}

TEST_F(DocumentEditors, OpenCancelledOrEmptyLeavesTheWindowAsItWas)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.form);
        const QString name = QStringLiteral("doc") + S(k.extension);
        writeDocument(
            k, name,
            {{QStringLiteral("title"), QStringLiteral("Kept")}, {QStringLiteral("memberid"), QStringLiteral("M1")}});
        EditorForm& f = open(k, filesPath(name));
        ASSERT_EQ(line(f, "Title")->text(), QStringLiteral("Kept"));
        EXPECT_TRUE(ctl<QWidget>(f, "LogoSection")->isEnabled()) << "a completed open enables the logo frame";
        const QString caption = f.Caption();

        pl::CommonDialogSeam::setNextCancel();
        click(S(k.openKey));
        EXPECT_EQ(status(), QStringLiteral("Opening aborted"));
        EXPECT_EQ(pl::CommonDialogSeam::shown().last().proposedName, filesPath(name)) << "the last path is offered";
        EXPECT_EQ(EditorFormTest::fileToOpen(f), name);

        writeFile(QStringLiteral("Files/empty") + S(k.extension), "");
        writeFile(QStringLiteral("Files/broken") + S(k.extension), "<a><item><title>x</item></a>");
        // Read, they would be saved changed: an entity the document does not declare, and a
        // character XML does not allow.
        writeFile(QStringLiteral("Files/entity") + S(k.extension), "<a><item><title>a&nbsp;b</title></item></a>");
        writeFile(QStringLiteral("Files/control") + S(k.extension), "<a><item><title>a&#1;b</title></item></a>");
        QDir(appPath()).mkpath(QStringLiteral("elsewhere"));
        const QString outside = writeDocument(k, QStringLiteral("away") + S(k.extension),
                                              {{QStringLiteral("title"), QStringLiteral("Outside")}});
        QFile::rename(outside, appPath() + QStringLiteral("/elsewhere/away") + S(k.extension));
        for (const QString& path :
             {filesPath(QStringLiteral("empty") + S(k.extension)), filesPath(QStringLiteral("broken") + S(k.extension)),
              filesPath(QStringLiteral("entity") + S(k.extension)),
              filesPath(QStringLiteral("control") + S(k.extension)),
              filesPath(QStringLiteral("missing") + S(k.extension)),
              appPath() + QStringLiteral("/elsewhere/away") + S(k.extension)}) {
            pl::MessageBoxSeam::clear();
            open(k, path);
            const QString chosen = path.section(QLatin1Char('/'), -1);
            EXPECT_EQ(status(), chosen + QStringLiteral(" is empty")) << path.toStdString();
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].prompt, QStringLiteral("Document is empty."));
            EXPECT_EQ(boxes()[0].buttons, pl::MsgBoxButtons::OkOnly);
            EXPECT_EQ(boxes()[0].icon, pl::MsgBoxIcon::Exclamation);
            EXPECT_EQ(boxes()[0].title, gstrAppTitle);
            EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("Kept"));
            EXPECT_EQ(f.Caption(), caption);
            EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("M1"));
            EXPECT_EQ(EditorFormTest::fileToOpen(f), chosen);
        }

        // Saving the empty document held now writes nothing over the file of its name.
        pl::MessageBoxSeam::clear();
        const QString away = appPath() + QStringLiteral("/elsewhere/away") + S(k.extension);
        writeFile(QStringLiteral("Files/away") + S(k.extension), "stored");
        button(f, "Save")->click();
        EXPECT_EQ(reports(), QStringList{QStringLiteral("mSaveFile")});
        EXPECT_EQ(readFile(filesPath(QStringLiteral("away") + S(k.extension))), QByteArray("stored"));
        EXPECT_TRUE(QFile::exists(away));
        f.Unload();
    }
}

// The window's open, picture and save dialogs propose one path: the last chosen in any of them,
// or the name the first save proposed, cancelled or not; a window loaded afresh proposes none.
TEST_F(DocumentEditors, EachDialogProposesThePathLastChosenOrProposedInTheWindow)
{
    const KindCase& k = kKinds[0];
    EditorForm& f = create(k);
    line(f, "Title")->setText(QStringLiteral("Draft"));
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Save")->click();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Open")->click();
    const QString logo = writePicture(QStringLiteral("elsewhere/logo.png"), Qt::red);
    pl::CommonDialogSeam::setNextPath(logo);
    button(f, "OpenLogo")->click();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Save")->click();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "OpenLogo")->click();

    QStringList proposed;
    for (const auto& shown : pl::CommonDialogSeam::shown())
        proposed << shown.proposedName;
    const QString draft = filesPath(QStringLiteral("Draft.prd"));
    EXPECT_EQ(proposed, (QStringList{draft, draft, draft, draft, draft}));
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));

    pl::CommonDialogSeam::clear();
    pl::CommonDialogSeam::setNextPath(logo);
    button(f, "OpenLogo")->click();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Open")->click();
    ASSERT_EQ(pl::CommonDialogSeam::shown().size(), 2);
    EXPECT_EQ(pl::CommonDialogSeam::shown()[1].proposedName, logo);

    button(f, "Close")->click();
    settle();
    pl::CommonDialogSeam::setNextCancel();
    click(S(k.openKey));
    ASSERT_TRUE(f.IsLoaded());
    EXPECT_EQ(pl::CommonDialogSeam::shown().last().proposedName, QString());
}

TEST_F(DocumentEditors, MissingElementsReadAsDefaultsAndAreReported)
{
    const KindCase& k = kKinds[0];
    // No memberid, no title, no logo, no wlinks2.
    writeFile(QStringLiteral("Files/gaps.prd"),
              "<pr><item><category>Media</category><content>c</content><country>spain</country></item>"
              "<wlinks1><word>w</word><link>l</link></wlinks1><wlinks3><word>w3</word></wlinks3></pr>");
    EditorForm& f = create(k);
    line(f, "Word2")->setText(QStringLiteral("old"));
    pl::MessageBoxSeam::clear();
    open(k, filesPath(QStringLiteral("gaps.prd")));
    EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("0"));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("???"));
    EXPECT_EQ(combo(f, "Category")->currentText(), QStringLiteral("Media"));
    EXPECT_EQ(combo(f, "Country")->currentIndex(), -1) << "letter case counts";
    EXPECT_EQ(line(f, "LogoFileName")->text(), QStringLiteral("???"));
    EXPECT_EQ(line(f, "Word2")->text(), QString());
    EXPECT_EQ(line(f, "Link3")->text(), QStringLiteral("???"));
    EXPECT_EQ(reports(), (QStringList{QStringLiteral("mstrGetNodeValue"), QStringLiteral("mstrGetNodeValue")}));
    EXPECT_EQ(status(), QStringLiteral("gaps opened")) << "a logo named ??? is passed over";

    // Every save reports the elements the document lacks and writes the others.
    pl::MessageBoxSeam::clear();
    line(f, "MetaKeyword")->setText(QStringLiteral("kw"));
    button(f, "Save")->click();
    EXPECT_EQ(reports().count(QStringLiteral("mSetNodeValue")), 13 + 2 + 1)
        << reports().join(QStringLiteral(",")).toStdString();
    EXPECT_EQ(status(), QStringLiteral("gaps saved"));
    const QByteArray saved = readFile(filesPath(QStringLiteral("gaps.prd")));
    EXPECT_TRUE(saved.contains("<content><![CDATA[c]]></content>"));
    EXPECT_FALSE(saved.contains("mkeyword")) << "no element is created";
    EXPECT_FALSE(saved.contains("memberid"));
}

TEST_F(DocumentEditors, ADocumentWithoutItemEmptiesEveryField)
{
    const KindCase& k = kKinds[1];
    writeFile(QStringLiteral("Files/noitem.abd"), "<a><wlinks1><word>w</word><link>l</link></wlinks1></a>");
    EditorForm& f = create(k);
    line(f, "Title")->setText(QStringLiteral("old"));
    pl::MessageBoxSeam::clear();
    open(k, filesPath(QStringLiteral("noitem.abd")));
    EXPECT_EQ(reports().size(), 1 + 13 + 4) << "owner, fields, two link pairs";
    EXPECT_EQ(EditorFormTest::memberID(f), QString());
    EXPECT_EQ(line(f, "Title")->text(), QString());
    EXPECT_EQ(line(f, "Word1")->text(), QStringLiteral("w"));
    EXPECT_EQ(status(), QStringLiteral("noitem opened"));
}

TEST_F(DocumentEditors, TemplateMissingOrInvalidWritesNothing)
{
    for (const QByteArray& content : {QByteArray(), QByteArray("<pr><item>"), QByteArray("x")}) {
        const KindCase& k = kKinds[0];
        const QString templ = appPath() + QStringLiteral("/Templates/pelmorpr.prd");
        QFile::remove(templ);
        if (!content.isNull())
            writeFile(QStringLiteral("Templates/pelmorpr.prd"), content);
        EditorForm& f = create(k);
        pl::MessageBoxSeam::clear();
        saveAs(f, filesPath(QStringLiteral("t.prd")));
        EXPECT_EQ(status(), QStringLiteral("Invalid template"));
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].prompt, QStringLiteral("Invalid template."));
        EXPECT_EQ(boxes()[0].buttons, pl::MsgBoxButtons::OkOnly);
        EXPECT_EQ(boxes()[0].icon, pl::MsgBoxIcon::Exclamation);
        EXPECT_EQ(EditorFormTest::fileToOpen(f), QStringLiteral("t.prd"));
        EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("t.prd"))));
        // The next save and the owner stamp hold no document: one report each, nothing written.
        pl::MessageBoxSeam::clear();
        button(f, "Save")->click();
        EditorFormTest::updateOwner(f);
        EXPECT_EQ(reports(), (QStringList{QStringLiteral("mSaveFile"), QStringLiteral("mUpdateFileOwnerTag")}));
        EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("t.prd"))));
        f.Unload();
    }
}

TEST_F(DocumentEditors, TheTemplateShapesTheSavedFile)
{
    writeFile(
        QStringLiteral("Templates/pelmorab.abd"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- mine -->\n<doc kind=\"a\">\n<extra x=\"1\">keep</extra>\n"
        "<item><logo/><contactno/><website/><country/><email/><company/><position/><contactname/>"
        "<mdescription/><mkeyword/><content>old</content><category/><title/><memberid/><other>o</other></item>\n"
        "<wlinks3><link/><word/></wlinks3><wlinks2><word/><link/></wlinks2><wlinks1><word/><link/></wlinks1>\n</"
        "doc>\n");
    EditorForm& f = create(kKinds[1]);
    line(f, "Title")->setText(QStringLiteral("T"));
    line(f, "Word3")->setText(QStringLiteral("w3"));
    saveAs(f, filesPath(QStringLiteral("shape.abd")));
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(
        readFile(filesPath(QStringLiteral("shape.abd"))),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- mine -->\n<doc kind=\"a\">\n<extra x=\"1\">keep</extra>\n"
            "<item><logo/><contactno/><website/><country/><email/><company><![CDATA[]]></company><position/>"
            "<contactname/><mdescription/><mkeyword/><content><![CDATA[]]></content><category/>"
            "<title><![CDATA[T]]></title><memberid><![CDATA[]]></memberid><other>o</other></item>\n"
            "<wlinks3><link/><word>w3</word></wlinks3><wlinks2><word/><link/></wlinks2>"
            "<wlinks1><word/><link/></wlinks1>\n</doc>\n"));
}

TEST_F(DocumentEditors, LogoChoice)
{
    const KindCase& k = kKinds[0];
    EditorForm& f = create(k);
    QLabel* logo = image(f, "Logo");
    QLineEdit* name = line(f, "LogoFileName");

    // Inside Files: shown and named, not copied.
    const QString inside = writePicture(QStringLiteral("Files/in.png"), Qt::green);
    setOld(inside);
    pl::CommonDialogSeam::setNextPath(inside);
    button(f, "OpenLogo")->click();
    EXPECT_EQ(name->text(), QStringLiteral("in.png"));
    EXPECT_EQ(shownColour(logo), QColor(Qt::green));
    EXPECT_TRUE(isOld(inside));

    // Elsewhere with a name already in Files: replaces it.
    const QString other = writePicture(QStringLiteral("pics/in.png"), Qt::blue);
    pl::CommonDialogSeam::setNextPath(other);
    button(f, "OpenLogo")->click();
    EXPECT_EQ(readFile(inside), readFile(other));
    EXPECT_EQ(shownColour(logo), QColor(Qt::blue));
    EXPECT_TRUE(boxes().isEmpty());

    // Not a picture: the report, the new name, the old picture, nothing copied.
    const QString junk = writeFile(QStringLiteral("pics/junk.png"), "not a picture");
    pl::CommonDialogSeam::setNextPath(junk);
    button(f, "OpenLogo")->click();
    EXPECT_EQ(reports(), QStringList{QStringLiteral("OpenLogo_Click")});
    EXPECT_EQ(reportNumber(0), 481);
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_EQ(name->text(), QStringLiteral("junk.png"));
    EXPECT_EQ(shownColour(logo), QColor(Qt::blue));
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("junk.png"))));

    // Missing file.
    pl::MessageBoxSeam::clear();
    pl::CommonDialogSeam::setNextPath(appPath() + QStringLiteral("/pics/gone.png"));
    button(f, "OpenLogo")->click();
    EXPECT_EQ(reports(), QStringList{QStringLiteral("OpenLogo_Click")});
    EXPECT_EQ(reportNumber(0), 53);

    // Cancel: nothing changes, the status says so, no message.
    pl::MessageBoxSeam::clear();
    name->setText(QStringLiteral("in.png"));
    setStatus(QString());
    pl::CommonDialogSeam::setNextCancel();
    button(f, "OpenLogo")->click();
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(name->text(), QStringLiteral("in.png"));

    // Clear leaves the file; the next save writes an empty logo.
    button(f, "ClearLogo")->click();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(pl::hasPicture(logo));
    EXPECT_TRUE(QFile::exists(inside));
    saveAs(f, filesPath(QStringLiteral("l.prd")));
    EXPECT_TRUE(readFile(filesPath(QStringLiteral("l.prd"))).contains("<logo/>"));
}

TEST_F(DocumentEditors, LogoOfAnOpenedDocument)
{
    const KindCase& k = kKinds[0];
    writePicture(QStringLiteral("Files/shown.png"), Qt::yellow);
    writeFile(QStringLiteral("Files/junk.png"), "not a picture");
    writeDocument(k, QStringLiteral("shown.prd"), {{QStringLiteral("logo"), QStringLiteral("shown.png")}});
    writeDocument(
        k, QStringLiteral("gone.prd"),
        {{QStringLiteral("logo"), QStringLiteral("gone.png")}, {QStringLiteral("word"), QStringLiteral("w1")}});
    writeDocument(k, QStringLiteral("none.prd"), {});
    writeDocument(
        k, QStringLiteral("junk.prd"),
        {{QStringLiteral("logo"), QStringLiteral("junk.png")}, {QStringLiteral("word"), QStringLiteral("w1")}});

    EditorForm& f = open(k, filesPath(QStringLiteral("shown.prd")));
    QLabel* logo = image(f, "Logo");
    EXPECT_EQ(shownColour(logo), QColor(Qt::yellow));

    open(k, filesPath(QStringLiteral("gone.prd")));
    EXPECT_EQ(line(f, "LogoFileName")->text(), QStringLiteral("gone.png"));
    EXPECT_EQ(shownColour(logo), QColor(Qt::yellow)) << "keeps what it showed";
    EXPECT_EQ(line(f, "Word1")->text(), QStringLiteral("w1")) << "the open goes on";
    EXPECT_EQ(status(), QStringLiteral("gone opened"));
    EXPECT_TRUE(boxes().isEmpty());

    open(k, filesPath(QStringLiteral("none.prd")));
    EXPECT_FALSE(pl::hasPicture(logo));
    EXPECT_TRUE(line(f, "Word1")->text().isEmpty());

    // Not a picture: the open ends there.
    open(k, filesPath(QStringLiteral("junk.prd")));
    EXPECT_EQ(reports(), QStringList{QStringLiteral("mOpenFile")});
    EXPECT_EQ(reportNumber(0), 481);
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_EQ(f.Caption(), QStringLiteral("Press Release - none"));
    EXPECT_TRUE(line(f, "Word1")->text().isEmpty()) << "links not read";
}

TEST_F(DocumentEditors, ContactFillAndNew)
{
    // A member id from the settings but no sign-in: the block is filled from the empty profile.
    signInState().gstrMemberID = QStringLiteral("None");
    EditorForm& f = editor(S(kKinds[0].form));
    f.Show();
    EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral(" "));
    EXPECT_EQ(combo(f, "Country")->currentIndex(), -1);
    EXPECT_FALSE(pl::hasPicture(image(f, "Logo")));
    // New while signed out: the block stays empty, the owner is the member id all the same.
    button(f, "New")->click();
    EXPECT_TRUE(line(f, "AuthorName")->text().isEmpty());
    EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("None"));
    f.Unload();

    signInState().gboolLoggedIn = true;
    signInState().gstrMemberID = QStringLiteral("42");
    signInState().gstrFirstName = QStringLiteral("Jo");
    signInState().gvarLastName = 7;
    signInState().gstrCountry = QStringLiteral("spain");
    signInState().gstrCompany = QStringLiteral("Co");
    signInState().gstrPosition = QStringLiteral("Boss");
    signInState().gstrContactNumber = QStringLiteral("555");
    signInState().gstrUserName = QStringLiteral("jo@x.y");
    signInState().gstrWebsite = QStringLiteral("w.x");
    signInState().gstrAboutUs = QStringLiteral("About\nus");
    signInState().gstrLogoFileName = QStringLiteral("mine.png");
    writePicture(QStringLiteral("Files/mine.png"), Qt::cyan);
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.form);
        EditorForm& e = create(k);
        EXPECT_EQ(line(e, "AuthorName")->text(), QStringLiteral("Jo 7"));
        EXPECT_EQ(line(e, "Company")->text(), QStringLiteral("Co"));
        EXPECT_EQ(line(e, "Position")->text(), QStringLiteral("Boss"));
        EXPECT_EQ(line(e, "ContactNumber")->text(), QStringLiteral("555"));
        EXPECT_EQ(line(e, "Email")->text(), QStringLiteral("jo@x.y"));
        EXPECT_EQ(combo(e, "Country")->currentIndex(), -1) << "letter case counts";
        EXPECT_EQ(line(e, "Website")->text(), QStringLiteral("w.x"));
        if (k.summary) {
            EXPECT_EQ(plain(e, "AboutUs")->toPlainText(), QStringLiteral("About\nus"));
        }
        EXPECT_EQ(line(e, "LogoFileName")->text(), QStringLiteral("mine.png"));
        EXPECT_EQ(shownColour(image(e, "Logo")), QColor(Qt::cyan));
        EXPECT_TRUE(ctl<QWidget>(e, "LogoSection")->isEnabled());
        EXPECT_EQ(EditorFormTest::memberID(e), QStringLiteral("42"));
    }
}

TEST_F(DocumentEditors, ContentTest)
{
    struct Case {
        const char* what;
        std::function<void(EditorForm&)> edit;
        bool pressRelease;
        bool article;
    };
    const Case cases[] = {
        {"fresh", [](EditorForm&) {}, false, false},
        {"category", [](EditorForm& f) { combo(f, "Category")->setCurrentIndex(0); }, true, true},
        {"title of blanks", [](EditorForm& f) { line(f, "Title")->setText(QStringLiteral("   ")); }, false, false},
        {"title", [](EditorForm& f) { line(f, "Title")->setText(QStringLiteral(" t ")); }, true, true},
        {"content of line breaks", [](EditorForm& f) { plain(f, "Content")->setPlainText(QStringLiteral("\n\n")); },
         true, true},
        {"links, meta, contact, logo",
         [](EditorForm& f) {
             line(f, "Word1")->setText(QStringLiteral("w"));
             line(f, "Link1")->setText(QStringLiteral("l"));
             line(f, "MetaKeyword")->setText(QStringLiteral("m"));
             plain(f, "MetaDescription")->setPlainText(QStringLiteral("m"));
             line(f, "AuthorName")->setText(QStringLiteral("a"));
             line(f, "LogoFileName")->setText(QStringLiteral("l.png"));
         },
         false, false},
        {"summary",
         [](EditorForm& f) {
             if (auto* s = f.widget()->findChild<QPlainTextEdit*>(QStringLiteral("Summary")))
                 s->setPlainText(QStringLiteral("s"));
         },
         true, false},
    };
    for (const KindCase& k : kKinds) {
        for (const Case& c : cases) {
            EditorForm& f = create(k);
            c.edit(f);
            EXPECT_EQ(EditorFormTest::hasContent(f), k.summary ? c.pressRelease : c.article) << k.form << " " << c.what;
            f.Unload();
        }
    }
}

TEST_F(DocumentEditors, FailedSavesKeepTheStoredDocument)
{
    const KindCase& k = kKinds[0];
    const QString path = writeDocument(k, QStringLiteral("ro.prd"), {{QStringLiteral("title"), QStringLiteral("Old")}});
    EditorForm& f = open(k, path);
    const QByteArray before = readFile(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    line(f, "Title")->setText(QStringLiteral("New"));
    setStatus(QString());
    f.setCaption(QStringLiteral("before"));
    button(f, "Save")->click();
    EXPECT_EQ(reports(), QStringList{QStringLiteral("mSaveFile")});
    EXPECT_EQ(boxes()[0].buttons, pl::MsgBoxButtons::OkOnly);
    EXPECT_EQ(boxes()[0].icon, pl::MsgBoxIcon::Critical);
    EXPECT_EQ(boxes()[0].title, gstrAppTitle);
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_EQ(f.Caption(), QStringLiteral("before"));
    EXPECT_EQ(readFile(path), before);

    pl::MessageBoxSeam::clear();
    EditorFormTest::updateOwner(f);
    EXPECT_EQ(reports(), QStringList{QStringLiteral("mUpdateFileOwnerTag")});
    EXPECT_EQ(readFile(path), before);
}

TEST_F(DocumentEditors, OwnerStampWritesOnlyTheOwner)
{
    const KindCase& k = kKinds[1];
    const QString path = writeDocument(
        k, QStringLiteral("own.abd"),
        {{QStringLiteral("memberid"), QStringLiteral("0")}, {QStringLiteral("title"), QStringLiteral("Saved")}});
    signInState().gstrMemberID = QStringLiteral("M9");
    EditorForm& f = open(k, path);
    EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("0"));
    line(f, "Title")->setText(QStringLiteral("Unsaved edit"));
    const QByteArray before = readFile(path);
    EditorFormTest::updateOwner(f);
    EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("M9"));
    QByteArray expected = before;
    expected.replace("<memberid>0</memberid>", "<memberid>M9</memberid>");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(reports().isEmpty());
    // The next save writes the owner back as CDATA.
    button(f, "Save")->click();
    EXPECT_TRUE(readFile(path).contains("<memberid><![CDATA[M9]]></memberid>"));

    // Without a memberid element: reported, the file saved all the same.
    writeFile(QStringLiteral("Files/noowner.abd"), "<a><item><title>t</title></item></a>");
    open(k, filesPath(QStringLiteral("noowner.abd")));
    pl::MessageBoxSeam::clear();
    EditorFormTest::updateOwner(f);
    EXPECT_EQ(reports(), QStringList{QStringLiteral("mSetNodeValue")});
    EXPECT_EQ(readFile(filesPath(QStringLiteral("noowner.abd"))), QByteArray("<a><item><title>t</title></item></a>\n"));
}

TEST_F(DocumentEditors, AWindowLoadedAfreshHoldsNoDocument)
{
    const KindCase& k = kKinds[0];
    signInState().gstrMemberID = QStringLiteral("5");
    const QString path =
        writeDocument(k, QStringLiteral("first.prd"), {{QStringLiteral("title"), QStringLiteral("First")}});
    EditorForm& f = open(k, path);
    appMain::mnuClose()->trigger();
    settle();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    EXPECT_FALSE(appMain::mnuClose()->isEnabled());

    // Shown again, the open cancelled: a Save asks for a name instead of writing into first.prd.
    pl::CommonDialogSeam::setNextCancel();
    click(S(k.openKey));
    ASSERT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.Caption(), QStringLiteral("Press Release"));
    EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral(" "));
    const QByteArray before = readFile(path);
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Save")->click();
    EXPECT_TRUE(pl::CommonDialogSeam::shown().last().save);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(DocumentEditors, ADocumentOpenedWhileTheFirstSaveYieldsIsLeftAsItWas)
{
    const KindCase& k = kKinds[0];
    writeDocument(
        k, QStringLiteral("other.prd"),
        {{QStringLiteral("memberid"), QStringLiteral("M5")}, {QStringLiteral("title"), QStringLiteral("Other")}});
    const QByteArray other = readFile(filesPath(QStringLiteral("other.prd")));
    EditorForm& f = create(k);
    line(f, "Title")->setText(QStringLiteral("Draft"));
    // A click on Open waiting in the queue runs in the yield right after the save dialog.
    QTimer::singleShot(0, [&] {
        pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("other.prd")));
        button(f, "Open")->click();
    });
    saveAs(f, filesPath(QStringLiteral("draft.prd")));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("Other"));
    EXPECT_EQ(EditorFormTest::fileToOpen(f), QStringLiteral("other.prd"));
    EXPECT_EQ(readFile(filesPath(QStringLiteral("other.prd"))), other) << "not rewritten from the template";
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("draft.prd"))));
    EXPECT_TRUE(reports().isEmpty());

    // New in that moment: nothing is written under the name chosen, nor anywhere else.
    line(f, "Title")->setText(QStringLiteral("Second"));
    button(f, "New")->click();
    line(f, "Title")->setText(QStringLiteral("Third"));
    QTimer::singleShot(0, [&] { button(f, "New")->click(); });
    saveAs(f, filesPath(QStringLiteral("third.prd")));
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("third.prd"))));
    EXPECT_EQ(EditorFormTest::fileToOpen(f), QString());
    EXPECT_TRUE(reports().isEmpty()) << reports().join(QStringLiteral(",")).toStdString();
}

TEST_F(DocumentEditors, ADocumentInADeclaredEncodingOpensAndIsSavedInIt)
{
    const KindCase& k = kKinds[0];
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    const QString path = writeFile(QStringLiteral("Files/w.prd"),
                                   declaration
                                       + "<pressrelease><item><title>caf\xE9 \x80</title><category/></item>"
                                         "</pressrelease>\n");
    EditorForm& f = open(k, path);
    EXPECT_EQ(line(f, "Title")->text(), S("café €"));
    button(f, "Save")->click();
    EXPECT_EQ(status(), QStringLiteral("w saved"));
    const QByteArray saved = readFile(path);
    EXPECT_TRUE(saved.startsWith(declaration)) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<title><![CDATA[caf\xE9 \x80]]></title>")) << saved.toStdString();

    // A letter windows-1252 has no room for: the file goes over to UTF-8 and says so.
    line(f, "Title")->setText(S("café ☃"));
    button(f, "Save")->click();
    EXPECT_TRUE(readFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(readFile(path).contains(S("<title><![CDATA[café ☃]]></title>").toUtf8()));
    f.Unload();

    // A declaration that cannot be read: the file is no document, as an empty one.
    pl::MessageBoxSeam::clear();
    writeFile(QStringLiteral("Files/m.prd"),
              "<?xml verencoding=\"ISO-8859-1\"?>\n<pressrelease><item><title>"
              "caf\xE9</title></item></pressrelease>\n");
    open(k, filesPath(QStringLiteral("m.prd")));
    EXPECT_EQ(status(), QStringLiteral("m.prd is empty"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].prompt, QStringLiteral("Document is empty."));
    editor(S(k.form)).Unload();
}

namespace {

// An editor of a made-up kind on a layout of a title box, a logo name box and a logo image box,
// with a table of elements that a test makes from that layout.
struct ProbeLayout {
    QLineEdit* Title = nullptr;
    QLineEdit* LogoFileName = nullptr;
    QLabel* Logo = nullptr;
    QComboBox* Country = nullptr;
    QPlainTextEdit* Summary = nullptr; // not in the layout
};

class SchemaProbe : public EditorForm {
public:
    explicit SchemaProbe(std::function<QList<ElementRow>(const ProbeLayout&)> table)
        : EditorForm(QStringLiteral("SchemaProbe"), EditorKind())
        , m_table(std::move(table))
    {
    }

protected:
    QWidget* createControls() override
    {
        auto window = std::make_unique<QWidget>();
        ProbeLayout layout;
        layout.Title = new QLineEdit(window.get());
        layout.LogoFileName = new QLineEdit(window.get());
        layout.Logo = new QLabel(window.get());
        layout.Country = new QComboBox(window.get());
        Controls controls;
        controls.Title = layout.Title;
        controls.elements = m_table(layout);
        bindControls(controls);
        return window.release();
    }

private:
    std::function<QList<ElementRow>(const ProbeLayout&)> m_table;
};

} // namespace

// A control that is not there, a label in a text box's place or a picture's name in a list: each
// is a table the window cannot be loaded with.
TEST(EditorSchema, AnElementWithoutItsControlStopsTheWindowFromLoading)
{
    const ElementText plain = ElementText::Plain;
    using Layout = const ProbeLayout&;
    const struct {
        const char* what;
        std::function<QList<ElementRow>(Layout)> table;
        const char* named;
    } cases[] = {
        {"control not in the layout",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"title", ui.Title, plain, 1, 1}, {"description", ui.Summary, plain, 2, 2}};
         },
         "description"},
        {"no control, not the owner",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"title", ui.Title, plain, 1, 1}, {"email", nullptr, plain, 2, 2}};
         },
         "email"},
        {"a label is no text box",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"title", ui.Logo, plain, 1, 1}};
         },
         "title"},
        {"a picture's name in a list",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"logo", ui.Country, plain, 1, 1, ui.Logo}};
         },
         "logo"},
        {"a gap in the open's order",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"memberid", nullptr, plain, 0, 1}, {"title", ui.Title, plain, 2, 2}};
         },
         "title"},
        {"a place taken twice",
         [=](Layout ui) -> QList<ElementRow> {
             return {{"title", ui.Title, plain, 1, 1}, {"logo", ui.LogoFileName, plain, 2, 1}};
         },
         "logo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SchemaProbe editor(c.table);
        try {
            editor.Load();
            ADD_FAILURE() << "the window loaded";
        } catch (const std::logic_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(std::string("element ") + c.named), std::string::npos) << message;
        }
        EXPECT_FALSE(editor.IsLoaded());
    }
}
