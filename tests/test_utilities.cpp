#include "support/apptest.h"
#include "support/probeform.h"

#include "platform/form.h"
#include "platform/screen.h"
#include "services/modComboBox.h"
#include "services/modForm.h"
#include "services/modPelmor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

TEST(GetFileName, SplitsAtTheLastSlashAndCutsAtTheFirstDot)
{
    struct Case {
        const char* path;
        bool noExtension;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/Files/letter.final.prd", true, "letter"},
        {"/data/Files/letter.final.prd", false, "letter.final.prd"},
        {"letter.final.prd", true, "letter"},
        {"letter.final.prd", false, "letter.final.prd"},
        {"noextension", true, "noextension"},
        {"/data/Files/", false, ""},
        {"/data/Files/", true, ""},
        {"", false, ""},
        {"", true, ""},
        {".prd", true, ""},
        // Only "/" separates: a backslash is part of the name here.
        {"/data/C:\\Files\\a.prd", false, "C:\\Files\\a.prd"},
        {"/data/dir.v2/report", true, "report"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFileName(QString::fromUtf8(c.path), c.noExtension), QString::fromUtf8(c.expected))
            << c.path << " " << c.noExtension;
}

TEST(GetComboIndex, FindsTheFirstExactEntry)
{
    QComboBox box;
    EXPECT_EQ(GetComboIndex(&box, QStringLiteral("Spain")), -1);
    EXPECT_EQ(box.currentIndex(), -1) << "an empty box is left alone";

    box.addItems({QStringLiteral("France"), QStringLiteral("Spain"), QStringLiteral("Spain"), QStringLiteral("Chad")});
    box.setCurrentIndex(3);
    EXPECT_EQ(GetComboIndex(&box, QStringLiteral("Spain")), 1) << "the lower of two equal entries";
    EXPECT_EQ(GetComboIndex(&box, QStringLiteral("spain")), -1) << "letter case counts";
    EXPECT_EQ(GetComboIndex(&box, QStringLiteral("Spain ")), -1);
    EXPECT_EQ(GetComboIndex(&box, QString()), -1);
}

class DropWidth : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        box = new QComboBox;
        layout->addWidget(box);
        box->setFixedWidth(120);
        window.show();
    }
    // The width of the list as it drops down.
    int dropped() const
    {
        box->showPopup();
        const int width = box->view()->window()->width();
        box->hidePopup();
        return width;
    }
    int textPixels(const QString& text) const { return QFontMetrics(window.font()).horizontalAdvance(text); }

    QWidget window;
    QComboBox* box = nullptr;
};

TEST_F(DropWidth, EmptyBoxGetsItsOwnWidth)
{
    SetComboDropWidth(box);
    EXPECT_EQ(dropped(), 120);
}

TEST_F(DropWidth, NarrowEntriesGetTheBoxWidth)
{
    box->addItems({QStringLiteral("a"), QStringLiteral("b")});
    SetComboDropWidth(box);
    EXPECT_EQ(dropped(), 120);
}

TEST_F(DropWidth, WideEntryGetsItsWidthPlusTheMargin)
{
    QString text = QStringLiteral("M");
    while (textPixels(text) + 23 <= 130)
        text += QLatin1Char('M');
    box->addItems({QStringLiteral("a"), text});
    SetComboDropWidth(box);
    EXPECT_NEAR(dropped(), textPixels(text) + 23, 1);
    EXPECT_GT(dropped(), 120);
    EXPECT_LE(dropped(), 240);
}

TEST_F(DropWidth, NeverWiderThanTwiceTheBox)
{
    box->addItem(QString(200, QLatin1Char('W')));
    SetComboDropWidth(box);
    EXPECT_EQ(dropped(), 240);
}

TEST_F(DropWidth, FollowsTheBoxWhenItsLayoutWidensIt)
{
    // Set at the window's load, before its layout has given the box its width.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* late = new QComboBox;
    layout->addWidget(late);
    late->addItem(QString(200, QLatin1Char('W')));
    late->setMinimumWidth(150);
    SetComboDropWidth(late);
    form.resize(300, 100);
    form.show();
    late->showPopup();
    EXPECT_EQ(late->view()->window()->width(), 2 * late->width());
    late->hidePopup();

    box->addItem(QStringLiteral("a"));
    SetComboDropWidth(box);
    box->setFixedWidth(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped(), 200) << "never narrower than the box";
}

TEST_F(DropWidth, FollowsNewEntriesAndANewFontAtTheNextResize)
{
    box->addItems({QStringLiteral("a"), QStringLiteral("MMMMMMMMMM")});
    SetComboDropWidth(box);
    const int before = dropped();
    EXPECT_NEAR(before, std::clamp(textPixels(QStringLiteral("MMMMMMMMMM")) + 23, 120, 240), 1);

    // A longer entry, then a resize: the list is measured anew, not taken as it was.
    const QString longer = QStringLiteral("MMMMMMMMMMMMMM");
    box->addItem(longer);
    box->setFixedWidth(121);
    QCoreApplication::processEvents();
    EXPECT_NEAR(dropped(), std::clamp(textPixels(longer) + 23, 121, 242), 1);

    // The same entries in a larger font of the window.
    const int inTheOldFont = std::clamp(textPixels(longer) + 23, 122, 244);
    QFont larger = window.font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() + 4);
    window.setFont(larger);
    const int inTheNewFont = std::clamp(QFontMetrics(larger).horizontalAdvance(longer) + 23, 122, 244);
    ASSERT_GT(inTheNewFont, inTheOldFont + 2) << "the two fonts must tell apart";
    box->setFixedWidth(122);
    QCoreApplication::processEvents();
    EXPECT_NEAR(dropped(), inTheNewFont, 1);
}

TEST(DropWidthInAnMdiArea, MeasuresWithTheFontOfTheWindowHoldingTheBox)
{
    QMdiArea area;
    area.resize(900, 600);
    auto* form = new QWidget;
    QFont big = form->font();
    big.setPixelSize(30);
    form->setFont(big);
    auto* layout = new QVBoxLayout(form);
    auto* box = new QComboBox;
    box->setFixedWidth(300);
    layout->addWidget(box);
    const QString entry = QStringLiteral("Saint Vincent and the Grenadines");
    box->addItem(entry);
    SetComboDropWidth(box);
    area.addSubWindow(form);
    area.show();
    form->show();
    QCoreApplication::processEvents();
    box->setFixedWidth(320); // sized anew once it stands in the area
    QCoreApplication::processEvents();
    const int expected = std::clamp(QFontMetrics(big).horizontalAdvance(entry) + 23, 320, 640);
    box->showPopup();
    EXPECT_NEAR(box->view()->window()->width(), expected, 1);
    box->hidePopup();
}

class FormUtilities : public AppTest { };

TEST_F(FormUtilities, CenterFormStands500TwipsAboveTheCentre)
{
    ProbeForm form(QStringLiteral("frmCentred"), pl::Form::Kind::Dialog);
    form.Load();
    CenterForm(form);
    const int cx = pl::GetSystemMetrics(pl::SM_CXFULLSCREEN);
    const int cy = pl::GetSystemMetrics(pl::SM_CYFULLSCREEN);
    const int caption = pl::GetSystemMetrics(pl::SM_CYCAPTION);
    const double expectedLeft = cx * pl::TwipsPerPixelX() / 2 - pl::twipsX(form.frame()->width()) / 2;
    const double expectedTop =
        std::nearbyint((cy + caption) * pl::TwipsPerPixelY() / 2 - pl::twipsY(form.frame()->height()) / 2) - 500;
    EXPECT_EQ(form.frame()->x(), pl::pixelsX(expectedLeft)) << "the left edge is not rounded in twips";
    EXPECT_EQ(form.frame()->y(), pl::pixelsY(expectedTop));
    form.Unload();
}

TEST_F(FormUtilities, IsFormLoadedFollowsLoadAndUnloadNotVisibility)
{
    ProbeForm form(QStringLiteral("frmProbe"), pl::Form::Kind::Dialog);
    ProbeForm other(QStringLiteral("frmOther"), pl::Form::Kind::Dialog);
    EXPECT_FALSE(IsFormLoaded(form)) << "never shown";
    form.Load();
    EXPECT_TRUE(IsFormLoaded(form));
    EXPECT_FALSE(form.Visible());
    form.Show();
    form.Hide();
    EXPECT_TRUE(IsFormLoaded(form)) << "loaded but hidden";
    EXPECT_FALSE(IsFormLoaded(other));
    form.Unload();
    EXPECT_FALSE(IsFormLoaded(form));
}
