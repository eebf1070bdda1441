#pragma once

#include "platform/form.h"
#include "platform/xmldom.h"

#include "services/documenteditor.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class CommandStrip;
class ContactBlock;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Whether an element's text is written as it is or as a CDATA section.
enum class ElementText { Plain, CData };

// One element of a kind's item: the control of the window's layout it is read into and written
// from (a one-line box, a text box or a list), and its place in the open's order and in the
// save's, counted from 1 (0: the open does not read it, or the save does not write it). The owner
// field, "memberid", alone has no control: it is the document's member id. An element that names
// a picture in Files also has the image box that shows it.
struct ElementRow {
    const char* element;
    QWidget* control;
    ElementText text;
    int readAt;
    int writeAt;
    QLabel* picture = nullptr;
};

// What tells one kind of document and its editor from the others. The captions, the dialog titles,
// the filter and the status of New follow from the kind's name, alike for every kind.
struct EditorKind {
    QString name;           // "Press Release"
    QString activateStatus; // written at every activation
    QString extension;      // of the name the first save proposes
    QString templateName;   // in Templates

    QString captionPrefix() const { return name + QStringLiteral(" - "); } // before the short name
    QString newCaption() const { return captionPrefix() + QStringLiteral("New ") + name; }
    QString newStatus() const { return QStringLiteral("Creating ") + name.toLower() + QStringLiteral("..."); }
    QString openTitle() const { return QStringLiteral("Open ") + name; }
    QString saveTitle() const { return QStringLiteral("Save ") + name; }
    // Of the open and the save dialog.
    QString filter() const { return name + QStringLiteral(" File (*") + extension + QStringLiteral(")|*") + extension; }
};

// The skeleton of the document editors: the document in hand, its file in Files, the commands
// of the header strip, the logo and the contact block. Each editor gives its kind and its table
// of controls; the rest is shared.
class EditorForm : public DocumentEditor {
    Q_OBJECT

public:
    void FileToOpen(const QString& strFile);
    void OpenFile() override;
    void NewFile() override;

    // Handlers.
    void New_Click();
    void Open_Click();
    void Save_Click();
    void Close_Click();
    void OpenLogo_Click();
    void ClearLogo_Click();
    void Upload_Click();

    // A kind's table of its controls, made by the window's controlsCreated from its layout's own.
    struct Controls {
        // The header strip (New, Open, Save, Upload, Close) and the contact block with the logo,
        // alike in every editor.
        CommandStrip* commands = nullptr;
        ContactBlock* contact = nullptr;
        QComboBox* Category = nullptr;
        QLineEdit* Title = nullptr;
        // Word and link boxes of wlinks1, wlinks2, wlinks3 (none for a kind without links).
        QList<QPair<QLineEdit*, QLineEdit*>> links;
        // The item's elements.
        QList<ElementRow> elements;
        // The elements, put in the open's order and in the save's by bindControls.
        struct Element {
            QString name;
            QWidget* control = nullptr; // none for the owner field
            QLabel* picture = nullptr;
            bool cdata = false;
        };
        QList<Element> reads;
        QList<Element> writes;
        // What New empties, in its order; what the content test looks at, in its order.
        QList<QWidget*> clearedByNew;
        QList<QWidget*> contentTests;
    };

    // The controls every editor has, with the category and country lists filled and nothing chosen.
    static Controls sharedControls(CommandStrip* commands, ContactBlock* contact, QComboBox* Category,
                                   QLineEdit* Title);

protected:
    EditorForm(const QString& name, EditorKind kind);

    // Takes the table, puts the elements in their orders and connects the shared handlers; called by
    // the window's controlsCreated. Throws std::logic_error, and the window does not load, when an
    // element has no control or no text control, or the places of an order do not run 1, 2, 3...
    void bindControls(const Controls& controls);
    void controlsDestroyed() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;

    void mFillContactInformation();
    bool mboolHasContent() const;
    // Sends the saved document and its pictures to the service; called after the member's Yes.
    virtual void mUploadDocument();
    void uploadCompleted();
    void mOpenFile();
    void mSaveFile();
    void mUpdateFileOwnerTag();
    QString mstrGetNodeValue(const pl::DOMNode& parent, const QString& name, const QString& defaultText);
    void mSetNodeValue(const pl::DOMNode& parent, const QString& name, const QString& text, bool asCData);

    // The open's steps after the item's elements, and the save's: the link pairs here.
    virtual void openRest(const std::function<void(const std::function<void()>&)>& resumeOnFileNotFound);
    virtual void saveRest();

    // Shows the picture named in the box, or none when the name is empty.
    void showPictureOf(const QLineEdit* nameBox, QLabel* imageBox);
    // The logo and picture handlers: dialog, name, picture, copy into Files.
    void choosePicture(QLineEdit* nameBox, QLabel* imageBox, const QString& procedure);
    void clearPicture(QLineEdit* nameBox, QLabel* imageBox);
    // An open dialog of the window, in Files; the path chosen, or nothing for a Cancel.
    std::optional<QString> chooseFile(const QString& title, const QString& filter);

    const EditorKind m_kind;
    Controls c;
    // What the window's next file dialog proposes: the path last chosen in any of its dialogs, or
    // the name its first save proposed, kept from one dialog to the next until the window unloads.
    QString m_dialogFile;

    QString mstrFileToOpen;
    QString mstrMemberID;
    pl::DOMDocument mobjXMLDoc;
    pl::DOMNode mobjXMLNode;

private:
    friend struct EditorFormTest;
};
