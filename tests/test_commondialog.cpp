#include "support/apptest.h"

#include "platform/commondialog.h"

#include <QFile>

TEST(CommonDialog, FiltersBecomeQtNameFilters)
{
    EXPECT_EQ(pl::qtNameFilters(QStringLiteral("Press Release File (*.prd)|*.prd")),
              QStringList{QStringLiteral("Press Release File (*.prd)")});
    EXPECT_EQ(pl::qtNameFilters(QStringLiteral("Image File (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png|All|*.*")),
              (QStringList{QStringLiteral("Image File (*.jpg *.gif *.png)"), QStringLiteral("All (*.*)")}));
    EXPECT_TRUE(pl::qtNameFilters(QString()).isEmpty());
}

class CommonDialogSeamTest : public AppTest { };

TEST_F(CommonDialogSeamTest, ACancelAnswersNothingAndAChoiceItsPath)
{
    pl::FileDialogOptions options;
    options.title = QStringLiteral("Open Press Release");
    options.proposedName = QStringLiteral("/old/name.prd");
    options.fileMustExist = true;
    pl::CommonDialogSeam::setNextCancel();
    EXPECT_EQ(pl::ShowOpen(options), std::nullopt);
    EXPECT_EQ(pl::ShowSave(options), std::nullopt) << "nothing queued: cancelled";

    pl::CommonDialogSeam::setNextPath(QStringLiteral("/new/file.prd"));
    EXPECT_EQ(pl::ShowOpen(options), QStringLiteral("/new/file.prd"));
    ASSERT_EQ(pl::CommonDialogSeam::shown().size(), 3);
    EXPECT_FALSE(pl::CommonDialogSeam::shown()[0].save);
    EXPECT_TRUE(pl::CommonDialogSeam::shown()[1].save);
    EXPECT_EQ(pl::CommonDialogSeam::shown()[2].proposedName, QStringLiteral("/old/name.prd")) << "the name proposed";
    EXPECT_EQ(pl::CommonDialogSeam::shown()[2].title, QStringLiteral("Open Press Release"));
    EXPECT_TRUE(pl::CommonDialogSeam::shown()[2].fileMustExist);
    EXPECT_EQ(pl::CommonDialogSeam::pending(), 0);
}

TEST(CommonDialog, TheProposedNameIsOneNameAFileCanCarry)
{
    struct Case {
        QString title;
        const char* extension;
        QString name;
    };
    const QString snowman = QString::fromUtf8("☃");
    const QString clef = QString::fromUtf8("𝄞"); // two UTF-16 units, four bytes
    const Case cases[] = {
        {QStringLiteral("Q3 results"), ".prd", QStringLiteral("Q3 results.prd")},
        {QString(), ".cad", QStringLiteral(".cad")},
        {QString::fromUtf8("Blog: Über Åland \"#1\""), ".abd", QString::fromUtf8("Blog: Über Åland '#1'.abd")},
        {QString::fromUtf8("Re \"Q3 Résultats & Co.prd\""), ".prd",
         QString::fromUtf8("Re 'Q3 Résultats & Co.prd'.prd")},
        {QStringLiteral("A/B test: 50% \\ *?"), ".prd", QStringLiteral("A_B test: 50% \\ *?.prd")},
        {QStringLiteral("~/notes"), ".prd", QStringLiteral("__notes.prd")},
        {QStringLiteral("~root"), ".prd", QStringLiteral("_root.prd")},
        {QStringLiteral("a ~ b"), ".prd", QStringLiteral("a ~ b.prd")},
        {QStringLiteral("tab\there\nline\x7F"), ".prd", QStringLiteral("tab_here_line_.prd")},
        // The longest a file name may be is 255 bytes, the extension kept whole.
        {QString(300, QLatin1Char('x')), ".prd", QString(251, QLatin1Char('x')) + QStringLiteral(".prd")},
        {snowman.repeated(100), ".abd", snowman.repeated(83) + QStringLiteral(".abd")},
        {QStringLiteral("a") + clef.repeated(100), ".prd",
         QStringLiteral("a") + clef.repeated(62) + QStringLiteral(".prd")},
    };
    for (const Case& c : cases) {
        const QString name = pl::proposedFileName(c.title, QString::fromLatin1(c.extension));
        EXPECT_EQ(name, c.name) << c.title.toStdString();
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }
}
