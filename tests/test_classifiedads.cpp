#include "support/editortest.h"
#include "support/signin.h"

#include "services/countries.h"

#include <QDir>

namespace {

const QString kCad = QStringLiteral("frmClassifiedAds");

} // namespace

class ClassifiedAds : public EditorTest {
protected:
    EditorForm& create()
    {
        click(QStringLiteral("CAC"));
        return editor(kCad);
    }
    EditorForm& open(const QString& path)
    {
        pl::CommonDialogSeam::setNextPath(path);
        click(QStringLiteral("CAO"));
        return editor(kCad);
    }
    static void choosePicture(EditorForm& f, int n, const QString& path)
    {
        pl::CommonDialogSeam::setNextPath(path);
        button(f, QStringLiteral("OpenPicture%1").arg(n).toLatin1().constData())->click();
    }
    static QLabel* picture(EditorForm& f, int n)
    {
        return image(f, QStringLiteral("Picture%1").arg(n).toLatin1().constData());
    }
    static QLineEdit* pictureName(EditorForm& f, int n)
    {
        return line(f, QStringLiteral("Picture%1FileName").arg(n).toLatin1().constData());
    }
    // An ad from the template with the item's elements given ("" removes one).
    QString writeAd(const QString& name, const QMap<QString, QString>& values, const QStringList& removed = {})
    {
        QByteArray text = readFile(appPath() + QStringLiteral("/Templates/pelmorca.cad"));
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QByteArray tag = it.key().toUtf8();
            text.replace("<" + tag + "></" + tag + ">", "<" + tag + ">" + it.value().toUtf8() + "</" + tag + ">");
        }
        for (const QString& element : removed) {
            const QByteArray tag = element.toUtf8();
            text.replace("<" + tag + "></" + tag + ">", "");
        }
        return writeFile(QStringLiteral("Files/") + name, text);
    }
};

TEST_F(ClassifiedAds, EveryFieldAndPictureComesBackAsSaved)
{
    signInState().gboolLoggedIn = true;
    signInState().gstrMemberID = QStringLiteral("M-3");
    signInState().gstrFirstName = QStringLiteral("Li");
    signInState().gvarLastName = QStringLiteral("Wu");
    signInState().gstrWebsite = QStringLiteral("site.example");
    signInState().gstrLogoFileName = QStringLiteral("brand.png");
    writePicture(QStringLiteral("Files/brand.png"), Qt::magenta);

    EditorForm& f = create();
    EXPECT_EQ(f.Caption(), QStringLiteral("Classified Ads - New Classified Ads"));
    EXPECT_EQ(status(), QStringLiteral("Creating classified ads..."));
    EXPECT_TRUE(ctl<QWidget>(f, "LogoSection")->isEnabled());
    EXPECT_EQ(shownColour(image(f, "Logo")), QColor(Qt::magenta));

    combo(f, "Category")->setCurrentIndex(4);
    line(f, "Title")->setText(QStringLiteral("Bike ]]> <cheap> & good"));
    plain(f, "Description")->setPlainText(QStringLiteral("Line 1\nLine 2 ]]> ünïcode"));
    line(f, "Price")->setText(QStringLiteral(" 1,200.50 "));
    combo(f, "Currency")->setCurrentIndex(2);
    line(f, "Address1")->setText(QStringLiteral("1 <Main> St"));
    line(f, "Address2")->setText(QStringLiteral("Flat & 2"));
    combo(f, "AdCountry")->setCurrentIndex(countryList().indexOf(QStringLiteral("France")));
    line(f, "City")->setText(QStringLiteral("Paris"));
    line(f, "ZipCode")->setText(QStringLiteral("75001"));
    line(f, "MetaKeyword")->setText(QStringLiteral("bike"));
    plain(f, "MetaDescription")->setPlainText(QStringLiteral("a bike"));
    line(f, "Position")->setText(QStringLiteral("Seller"));
    line(f, "Company")->setText(QStringLiteral("Wu & Co"));
    line(f, "Email")->setText(QStringLiteral("li@wu.example"));
    combo(f, "Country")->setCurrentIndex(countryList().indexOf(QStringLiteral("China")));
    line(f, "ContactNumber")->setText(QStringLiteral("123"));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int n = 1; n <= 3; ++n)
        choosePicture(f, n, writePicture(QStringLiteral("camera/p%1.png").arg(n), colours[n - 1]));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(QFile::exists(filesPath(QStringLiteral("p%1.png").arg(n))));

    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("spring.sale.cad")));
    button(f, "Save")->click();
    EXPECT_EQ(pl::CommonDialogSeam::shown().last().title, QStringLiteral("Save Classified Ads"));
    EXPECT_EQ(pl::CommonDialogSeam::shown().last().proposedName,
              filesPath(QStringLiteral("Bike ]]> <cheap> & good.cad")));
    EXPECT_EQ(f.Caption(), QStringLiteral("Classified Ads - spring"));
    EXPECT_EQ(status(), QStringLiteral("spring saved"));
    EXPECT_TRUE(reports().isEmpty()) << reports().join(QStringLiteral(",")).toStdString();

    const QByteArray saved = readFile(filesPath(QStringLiteral("spring.sale.cad")));
    for (const char* expected :
         {"<memberid><![CDATA[M-3]]></memberid>", "<category>Business</category>", "<title><![CDATA[Bike ]]",
          "<description><![CDATA[Line 1\nLine 2 ]]", "<price> 1,200.50 </price>", "<currency>EUR</currency>",
          "<address1>1 &lt;Main&gt; St</address1>", "<adcountry>France</adcountry>",
          "<company><![CDATA[Wu & Co]]></company>", "<country>China</country>", "<picture3>p3.png</picture3>"})
        EXPECT_TRUE(saved.contains(expected)) << expected;
    EXPECT_FALSE(saved.contains("site.example")) << "the website is not part of an ad";
    EXPECT_FALSE(saved.contains("brand.png")) << "nor is the logo";

    // New empties everything; the signed-out contact block stays empty.
    signInState().gboolLoggedIn = false;
    button(f, "New")->click();
    for (const char* box : {"Category", "Currency", "AdCountry", "Country"})
        EXPECT_EQ(combo(f, box)->currentIndex(), -1) << box;
    for (const char* box : {"Title", "Price", "Address1", "Address2", "City", "ZipCode", "MetaKeyword",
                            "Picture1FileName", "Picture2FileName", "Picture3FileName", "AuthorName", "Position",
                            "Company", "Email", "Website", "ContactNumber", "LogoFileName"})
        EXPECT_TRUE(line(f, box)->text().isEmpty()) << box;
    EXPECT_TRUE(plain(f, "Description")->toPlainText().isEmpty());
    EXPECT_TRUE(plain(f, "MetaDescription")->toPlainText().isEmpty());
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(pl::hasPicture(picture(f, n)));
    EXPECT_FALSE(pl::hasPicture(image(f, "Logo")));

    // The open reads no owner and leaves the website and logo name alone.
    signInState().gstrMemberID = QStringLiteral("other");
    button(f, "New")->click();
    line(f, "Website")->setText(QStringLiteral("kept.site"));
    open(filesPath(QStringLiteral("spring.sale.cad")));
    EXPECT_EQ(EditorFormTest::memberID(f), QStringLiteral("other"));
    EXPECT_EQ(line(f, "Website")->text(), QStringLiteral("kept.site"));
    EXPECT_EQ(f.Caption(), QStringLiteral("Classified Ads - spring"));
    EXPECT_EQ(status(), QStringLiteral("spring opened"));
    EXPECT_EQ(combo(f, "Category")->currentText(), QStringLiteral("Business"));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("Bike ]]> <cheap> & good"));
    EXPECT_EQ(plain(f, "Description")->toPlainText(), QStringLiteral("Line 1\nLine 2 ]]> ünïcode"));
    EXPECT_EQ(line(f, "Price")->text(), QStringLiteral(" 1,200.50 "));
    EXPECT_EQ(combo(f, "Currency")->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(line(f, "Address1")->text(), QStringLiteral("1 <Main> St"));
    EXPECT_EQ(line(f, "Address2")->text(), QStringLiteral("Flat & 2"));
    EXPECT_EQ(combo(f, "AdCountry")->currentText(), QStringLiteral("France"));
    EXPECT_EQ(line(f, "City")->text(), QStringLiteral("Paris"));
    EXPECT_EQ(line(f, "ZipCode")->text(), QStringLiteral("75001"));
    EXPECT_EQ(line(f, "MetaKeyword")->text(), QStringLiteral("bike"));
    EXPECT_EQ(plain(f, "MetaDescription")->toPlainText(), QStringLiteral("a bike"));
    EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral("Li Wu"));
    EXPECT_EQ(line(f, "Position")->text(), QStringLiteral("Seller"));
    EXPECT_EQ(line(f, "Company")->text(), QStringLiteral("Wu & Co"));
    EXPECT_EQ(line(f, "Email")->text(), QStringLiteral("li@wu.example"));
    EXPECT_EQ(combo(f, "Country")->currentText(), QStringLiteral("China"));
    EXPECT_EQ(line(f, "ContactNumber")->text(), QStringLiteral("123"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(pictureName(f, n)->text(), QStringLiteral("p%1.png").arg(n));
        EXPECT_EQ(shownColour(picture(f, n)), colours[n - 1]);
    }
    EXPECT_TRUE(reports().isEmpty());

    // The next save writes the editor's owner over what the file held.
    button(f, "Save")->click();
    EXPECT_TRUE(
        readFile(filesPath(QStringLiteral("spring.sale.cad"))).contains("<memberid><![CDATA[other]]></memberid>"));
}

TEST_F(ClassifiedAds, WindowDialogsAndLogoFrame)
{
    EditorForm& f = editor(kCad);
    f.Show();
    EXPECT_EQ(f.Caption(), QStringLiteral("Classified Ads"));
    EXPECT_EQ(ctl<QLabel>(f, "Label8")->text(), QStringLiteral("Classified Ads"));
    EXPECT_EQ(status(), QStringLiteral("Classified Ads"));
    EXPECT_FALSE(ctl<QWidget>(f, "LogoSection")->isEnabled());
    QComboBox* currency = combo(f, "Currency");
    ASSERT_EQ(currency->count(), 3);
    EXPECT_EQ(currency->itemText(0), QStringLiteral("USD"));
    EXPECT_EQ(currency->itemText(2), QStringLiteral("EUR"));
    EXPECT_EQ(combo(f, "AdCountry")->count(), 240);
    EXPECT_EQ(combo(f, "Country")->count(), 240);
    EXPECT_EQ(combo(f, "Category")->count(), 42);

    // An open after a fresh load leaves the logo frame disabled.
    writeAd(QStringLiteral("a.cad"), {{QStringLiteral("title"), QStringLiteral("A")}});
    open(filesPath(QStringLiteral("a.cad")));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("A"));
    EXPECT_FALSE(ctl<QWidget>(f, "LogoSection")->isEnabled());

    pl::CommonDialogSeam::setNextCancel();
    click(QStringLiteral("CAO"));
    EXPECT_EQ(status(), QStringLiteral("Opening aborted"));
    EXPECT_EQ(line(f, "Title")->text(), QStringLiteral("A"));
    EXPECT_EQ(EditorFormTest::fileToOpen(f), QStringLiteral("a.cad"));
    pl::CommonDialogSeam::clear();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "OpenPicture2")->click();
    const auto& shown = pl::CommonDialogSeam::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("Open Image"));
    EXPECT_TRUE(shown[0].fileMustExist);
    EXPECT_FALSE(shown[0].overwritePrompt);
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_TRUE(boxes().isEmpty());

    button(f, "New")->click();
    EXPECT_TRUE(ctl<QWidget>(f, "LogoSection")->isEnabled());
    pl::CommonDialogSeam::clear();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Open")->click();
    pl::CommonDialogSeam::setNextCancel();
    button(f, "Save")->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, QStringLiteral("Open Classified Ads"));
    EXPECT_EQ(shown[0].filter, QStringLiteral("Classified Ads File (*.cad)|*.cad"));
    EXPECT_TRUE(shown[0].fileMustExist);
    EXPECT_FALSE(shown[0].overwritePrompt);
    EXPECT_TRUE(shown[1].overwritePrompt);
    EXPECT_FALSE(shown[1].fileMustExist);
    EXPECT_EQ(shown[1].proposedName, filesPath(QStringLiteral(".cad")));
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(EditorFormTest::fileToOpen(f).isEmpty());
}

TEST_F(ClassifiedAds, MissingElementsAndPicturesOnOpen)
{
    writePicture(QStringLiteral("Files/old.png"), Qt::gray);
    writePicture(QStringLiteral("Files/logo.png"), Qt::darkRed);
    writeAd(QStringLiteral("gaps.cad"),
            {{QStringLiteral("picture3"), QStringLiteral("gone.png")}, {QStringLiteral("title"), QStringLiteral("T")}},
            {QStringLiteral("price"), QStringLiteral("currency")});
    signInState().gboolLoggedIn = true;
    EditorForm& f = create();
    combo(f, "Currency")->setCurrentIndex(0);
    choosePicture(f, 2, filesPath(QStringLiteral("old.png")));
    choosePicture(f, 3, filesPath(QStringLiteral("old.png")));
    pl::CommonDialogSeam::setNextPath(filesPath(QStringLiteral("logo.png")));
    button(f, "OpenLogo")->click();
    button(f, "ClearLogo")->click();
    line(f, "LogoFileName")->setText(QStringLiteral("logo.png")); // the name stays; its picture comes back

    open(filesPath(QStringLiteral("gaps.cad")));
    EXPECT_EQ(line(f, "Price")->text(), QStringLiteral("???"));
    EXPECT_EQ(combo(f, "Currency")->currentIndex(), -1);
    EXPECT_FALSE(pl::hasPicture(picture(f, 2))) << "an empty name empties the picture";
    EXPECT_EQ(shownColour(picture(f, 3)), QColor(Qt::gray)) << "a missing file keeps what it showed";
    EXPECT_EQ(pictureName(f, 3)->text(), QStringLiteral("gone.png"));
    EXPECT_EQ(shownColour(image(f, "Logo")), QColor(Qt::darkRed)) << "the logo refreshed at the end";
    EXPECT_EQ(status(), QStringLiteral("gaps opened"));
    EXPECT_TRUE(boxes().isEmpty());

    // Not a picture in picture1: the open ends there.
    writeFile(QStringLiteral("Files/junk.png"), "no picture");
    writeAd(QStringLiteral("junk.cad"),
            {{QStringLiteral("picture1"), QStringLiteral("junk.png")},
             {QStringLiteral("contactname"), QStringLiteral("Later")}});
    line(f, "AuthorName")->setText(QStringLiteral("Before"));
    open(filesPath(QStringLiteral("junk.cad")));
    EXPECT_EQ(reports(), QStringList{QStringLiteral("mOpenFile")});
    EXPECT_EQ(reportNumber(0), 481);
    EXPECT_EQ(pictureName(f, 1)->text(), QStringLiteral("junk.png"));
    EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral("Before"));
    EXPECT_EQ(f.Caption(), QStringLiteral("Classified Ads - gaps"));
    EXPECT_EQ(status(), QStringLiteral("Error occured!"));

    // Not XML at all.
    pl::MessageBoxSeam::clear();
    writeFile(QStringLiteral("Files/text.cad"), "plain words");
    open(filesPath(QStringLiteral("text.cad")));
    EXPECT_EQ(status(), QStringLiteral("text.cad is empty"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].prompt, QStringLiteral("Document is empty."));
    EXPECT_EQ(line(f, "AuthorName")->text(), QStringLiteral("Before"));
}

TEST_F(ClassifiedAds, OwnerStampAndSaveForms)
{
    writeAd(QStringLiteral("own.cad"), {{QStringLiteral("memberid"), QStringLiteral("0")}});
    EditorForm& f = open(filesPath(QStringLiteral("own.cad")));
    EXPECT_TRUE(EditorFormTest::memberID(f).isEmpty()) << "New has not run";
    button(f, "Save")->click();
    EXPECT_TRUE(readFile(filesPath(QStringLiteral("own.cad"))).contains("<memberid><![CDATA[]]></memberid>"));

    signInState().gstrMemberID = QStringLiteral("77");
    line(f, "Title")->setText(QStringLiteral("unsaved"));
    EditorFormTest::updateOwner(f);
    const QByteArray stamped = readFile(filesPath(QStringLiteral("own.cad")));
    EXPECT_TRUE(stamped.contains("<memberid>77</memberid>"));
    EXPECT_FALSE(stamped.contains("unsaved"));
    button(f, "Save")->click();
    EXPECT_TRUE(readFile(filesPath(QStringLiteral("own.cad"))).contains("<memberid><![CDATA[77]]></memberid>"));
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(ClassifiedAds, ContentTest)
{
    struct Case {
        const char* what;
        std::function<void(EditorForm&)> edit;
        bool expected;
    };
    const Case cases[] = {
        {"fresh", [](EditorForm&) {}, false},
        {"category", [](EditorForm& f) { combo(f, "Category")->setCurrentIndex(3); }, true},
        {"title", [](EditorForm& f) { line(f, "Title")->setText(QStringLiteral("x")); }, true},
        {"price of blanks", [](EditorForm& f) { line(f, "Price")->setText(QStringLiteral("   ")); }, false},
        {"price", [](EditorForm& f) { line(f, "Price")->setText(QStringLiteral(" 0 ")); }, true},
        {"ad country", [](EditorForm& f) { combo(f, "AdCountry")->setCurrentIndex(0); }, true},
        {"description, currency, address, pictures, contact",
         [](EditorForm& f) {
             plain(f, "Description")->setPlainText(QStringLiteral("d"));
             combo(f, "Currency")->setCurrentIndex(0);
             line(f, "Address1")->setText(QStringLiteral("a"));
             line(f, "City")->setText(QStringLiteral("c"));
             line(f, "Picture1FileName")->setText(QStringLiteral("p.png"));
             combo(f, "Country")->setCurrentIndex(0);
         },
         false},
    };
    for (const Case& c : cases) {
        EditorForm& f = create();
        c.edit(f);
        EXPECT_EQ(EditorFormTest::hasContent(f), c.expected) << c.what;
        f.Unload();
    }
}

TEST_F(ClassifiedAds, PictureChoice)
{
    EditorForm& f = create();
    const QString inside = writePicture(QStringLiteral("Files/in.png"), Qt::green);
    setOld(inside);
    choosePicture(f, 1, inside);
    EXPECT_EQ(pictureName(f, 1)->text(), QStringLiteral("in.png"));
    EXPECT_EQ(shownColour(picture(f, 1)), QColor(Qt::green));
    EXPECT_TRUE(isOld(inside)) << "not copied";

    const QString replacement = writePicture(QStringLiteral("camera/in.png"), Qt::blue);
    choosePicture(f, 3, replacement);
    EXPECT_EQ(readFile(inside), readFile(replacement));

    const QString junk = writeFile(QStringLiteral("camera/junk.png"), "nope");
    choosePicture(f, 2, junk);
    EXPECT_EQ(reports(), QStringList{QStringLiteral("OpenPicture2_Click")});
    EXPECT_EQ(pictureName(f, 2)->text(), QStringLiteral("junk.png"));
    EXPECT_FALSE(pl::hasPicture(picture(f, 2)));
    EXPECT_FALSE(QFile::exists(filesPath(QStringLiteral("junk.png"))));

    button(f, "ClearPicture1")->click();
    EXPECT_TRUE(pictureName(f, 1)->text().isEmpty());
    EXPECT_FALSE(pl::hasPicture(picture(f, 1)));
    EXPECT_TRUE(QFile::exists(inside));
}
