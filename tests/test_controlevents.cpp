#include "support/apptest.h"
#include "support/probeform.h"

#include "platform/controlevents.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// A window with two boxes, the first bound to every control event.
class ControlEvents : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        form = &probeFor(QStringLiteral("frmEvents"), pl::Form::Kind::Dialog);
        form->Show();
        box = new QLineEdit(QStringLiteral("typed"), form->widget());
        other = new QLineEdit(form->widget());
        box->setGeometry(10, 10, 200, 24);
        other->setGeometry(10, 50, 200, 24);
        box->show();
        other->show();
        form->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
        pl::onGotFocus(box, [this] { calls << QStringLiteral("focus:%1").arg(box->selectedText()); });
        pl::onDblClick(box, [this] { calls << QStringLiteral("dblclick"); });
        pl::onEnterKey(box, [this](int KeyAscii) { calls << QStringLiteral("key:%1").arg(KeyAscii); });
        pl::onMouseMove(box, [this] { calls << QStringLiteral("move"); });
        other->setFocus();
        QCoreApplication::processEvents();
        calls.clear();
    }

    ProbeForm* form = nullptr;
    QPointer<QLineEdit> box;
    QLineEdit* other = nullptr;
    QStringList calls;
};

TEST_F(ControlEvents, EachHandlerRunsForItsEventAndOnlyEnterIsTakenFromTheBox)
{
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    box->clear();
    QTest::keyClicks(box, "ab");
    QTest::mouseDClick(box, Qt::LeftButton);
    QTest::mouseMove(box, QPoint(5, 5));
    EXPECT_EQ(box->text(), QStringLiteral("ab")) << "other keys reach the box";
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("key:13"), QStringLiteral("key:13"), QStringLiteral("dblclick"),
                           QStringLiteral("move")}));
    EXPECT_TRUE(box->hasMouseTracking());
}

TEST_F(ControlEvents, GotFocusRunsAfterTheBoxHasTakenTheFocus)
{
    // A tab into a box selects all of it; the handler sees the box as the member will.
    QTest::keyClick(other, Qt::Key_Backtab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_TRUE(calls.isEmpty()) << "not inside the focus handling";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 2000));
    EXPECT_EQ(calls, QStringList{QStringLiteral("focus:typed")});
}

TEST_F(ControlEvents, NothingRunsOnceTheWindowIsUnloaded)
{
    // The focus handler is still waiting when the window goes.
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    form->Unload();
    // The controls are deleted later; until then they may still get events.
    ASSERT_FALSE(box.isNull());
    QTest::keyClick(box, Qt::Key_Return);
    QTest::mouseDClick(box, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

} // namespace
