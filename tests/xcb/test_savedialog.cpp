#include "support/editortest.h"
#include "support/modalanswer.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <memory>

// The first save's real dialog on a real X server, answered from a timer as the member would
// answer it: the name the dialog proposes is taken as it stands, with Enter.

namespace {

struct SeenDialog {
    QString shown;           // in the dialog's name box
    QString overwritePrompt; // a question whether to replace a file, answered No
    bool stayedOpen = false; // Enter did not close the dialog
};

std::unique_ptr<ModalAnswer> acceptNextSaveDialog(SeenDialog* seen)
{
    return std::make_unique<ModalAnswer>([seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "the modal window is no file dialog";
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(box, nullptr);
        seen->shown = box->text();
        // Held only while Enter is handled: a question comes up inside it, or none does.
        const ModalAnswer prompt(
            [seen](QWidget* question) {
                if (auto* message = qobject_cast<QMessageBox*>(question))
                    seen->overwritePrompt = message->text();
                QTest::keyClick(question, Qt::Key_Escape);
            },
            dialog);
        QTest::keyClick(box, Qt::Key_Return);
        if (dialog->isVisible()) {
            seen->stayedOpen = true;
            dialog->reject();
        }
    });
}

} // namespace

class SaveDialog : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        pl::CommonDialogSeam::disable();
    }
};

TEST_F(SaveDialog, TheDocumentIsSavedUnderTheNameTheDialogShows)
{
    struct Case {
        const char* createKey;
        const char* form;
        QString title;
    };
    const Case cases[] = {
        {"ABC", "frmArticle", QString::fromUtf8("Blog: Über Åland \"#1\"")},
        {"PRC", "frmPressRelease", QString::fromUtf8("Re \"Q3 Résultats & Co.prd\"")},
        {"PRC", "frmPressRelease", QStringLiteral("A/B test: ~/plans")},
        {"CAC", "frmClassifiedAds", QStringLiteral("~") + QString::fromUtf8("Ölpreis \"aktuell\" ").repeated(20)},
    };
    // Another document, whose name the second title quotes.
    const QString other = writeFile(QString::fromUtf8("Files/Q3 Résultats & Co.prd"), "<stored/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QStringList before = QDir(filesPath()).entryList(QDir::Files, QDir::Name);
        click(QString::fromLatin1(c.createKey));
        EditorForm& f = editor(QString::fromLatin1(c.form));
        line(f, "Title")->setText(c.title);
        SeenDialog seen;
        {
            const auto answer = acceptNextSaveDialog(&seen);
            button(f, "Save")->click();
            ASSERT_TRUE(answer->answered());
        }
        EXPECT_TRUE(seen.overwritePrompt.isEmpty()) << seen.overwritePrompt.toStdString();
        EXPECT_FALSE(seen.stayedOpen);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().value(0).prompt.toStdString();
        // Saved under the name shown, in Files, and nothing else written.
        EXPECT_EQ(EditorFormTest::fileToOpen(f), seen.shown);
        QStringList expected = QStringList(before) << seen.shown;
        expected.sort();
        EXPECT_EQ(QDir(filesPath()).entryList(QDir::Files, QDir::Name), expected);
        pl::DOMDocument saved;
        EXPECT_TRUE(saved.load(filesPath(seen.shown)));
        EXPECT_EQ(saved.selectSingleNode(QStringLiteral("//title")).text(), c.title);
        EXPECT_EQ(status(), GetFileName(seen.shown, true) + QStringLiteral(" saved"));
        EXPECT_EQ(readFile(other), QByteArray("<stored/>"));
        f.Unload();
    }
}
