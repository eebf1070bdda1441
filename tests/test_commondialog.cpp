#include "support/apptest.h"

#include "platform/commondialog.h"
#include "platform/runtimeerror.h"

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

TEST_F(CommonDialogSeamTest, ACancelRaisesOnlyWithCancelError)
{
    pl::CommonDialog dialog;
    dialog.FileName = QStringLiteral("/old/name.prd");
    pl::CommonDialogSeam::setNextCancel();
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, QStringLiteral("/old/name.prd"));

    dialog.CancelError = true;
    int number = 0;
    try {
        dialog.ShowSave(); // nothing queued: cancelled
    } catch (const pl::RuntimeError& error) {
        number = error.number();
    }
    EXPECT_EQ(number, pl::errCancel);
    EXPECT_EQ(dialog.FileName, QStringLiteral("/old/name.prd"));

    pl::CommonDialogSeam::setNextPath(QStringLiteral("/new/file.prd"));
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, QStringLiteral("/new/file.prd"));
    ASSERT_EQ(pl::CommonDialogSeam::shown().size(), 3);
    EXPECT_TRUE(pl::CommonDialogSeam::shown()[1].save);
    EXPECT_EQ(pl::CommonDialogSeam::shown()[2].fileName, QStringLiteral("/old/name.prd")) << "the name proposed";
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
