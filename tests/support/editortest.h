#pragma once

#include "support/mainwindow.h"
#include "support/windowtest.h"

#include "editors/editorform.h"
#include "platform/commondialog.h"
#include "platform/msgbox.h"
#include "services/modPelmor.h"
#include "shell/frmAppMain.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "platform/picture.h"

// Reaches what the editors keep to themselves.
struct EditorFormTest {
    static QString fileToOpen(const EditorForm& f) { return f.mstrFileToOpen; }
    static QString memberID(const EditorForm& f) { return f.mstrMemberID; }
    static bool hasContent(const EditorForm& f) { return f.mboolHasContent(); }
    static void saveFile(EditorForm& f) { f.mSaveFile(); }
    static void updateOwner(EditorForm& f) { f.mUpdateFileOwnerTag(); }
};

// The main window shown, editors reached through the tree menu, real files in the program folder.
class EditorTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        showMainWindow();
        resetTestSeams();
    }

    static EditorForm& editor(const QString& name) { return *static_cast<EditorForm*>(pl::Forms::instance(name)); }
    static void click(const QString& key) { frmAppMain::instance().tvMenu_NodeClick(appMain::node(key)); }

    static QLineEdit* line(pl::Form& form, const char* name) { return ctl<QLineEdit>(form, name); }
    static QPlainTextEdit* plain(pl::Form& form, const char* name) { return ctl<QPlainTextEdit>(form, name); }
    static QComboBox* combo(pl::Form& form, const char* name) { return ctl<QComboBox>(form, name); }
    static QLabel* image(pl::Form& form, const char* name) { return ctl<QLabel>(form, name); }
    static QPushButton* button(pl::Form& form, const char* name) { return ctl<QPushButton>(form, name); }

    static const QList<pl::MessageBoxSeam::Shown>& boxes() { return pl::MessageBoxSeam::shown(); }
    // The procedure names of the error reports shown, in order.
    static QStringList reports()
    {
        QStringList names;
        for (const auto& box : boxes())
            if (box.icon == pl::MsgBoxIcon::Critical)
                names.append(box.prompt.section(QStringLiteral("\r\n"), -1));
        return names;
    }
    static int reportNumber(int index)
    {
        return boxes().at(index).prompt.section(QStringLiteral("\r\n"), 0, 0).toInt();
    }

    // A real picture file of one colour; the format follows the extension.
    QString writePicture(const QString& relativePath, QColor colour) const
    {
        const QString path = writeFile(relativePath, {});
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(colour);
        if (!picture.save(path))
            ADD_FAILURE() << "cannot write picture " << path.toStdString();
        return path;
    }
    static QColor shownColour(QLabel* box) { return box->pixmap().toImage().pixelColor(0, 0); }

    static void setOld(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    }
    static bool isOld(const QString& path)
    {
        return QFileInfo(path).lastModified() == QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    }
};
