#include "support/apptest.h"

#include "platform/commondialog.h"
#include "platform/runtimeerror.h"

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
