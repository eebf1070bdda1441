#pragma once

#include "platform/form.h"
#include "services/documenteditor.h"

#include <QIcon>
#include <QList>

class QTreeWidgetItem;
class QWidget;

namespace Ui {
class frmAppMain;
}

// The MDI main window: status strip, tree menu panel and menus; the program ends with it. It alone
// sets its controls: the other windows report to the session (services/session.h), which it
// listens to.
class frmAppMain : public pl::UiForm<frmAppMain, Ui::frmAppMain> {
    Q_OBJECT

public:
    frmAppMain();

    // The editors that the tree menu opens, handed over by the program's start.
    static void setDocumentEditors(DocumentEditorFactory factory);

    void Splashed(bool value);
    void mLoadMenus();
    void mCloseAllChildForms();

    // Handlers.
    void MDIForm_Load();
    void MDIForm_Activate();
    void MDIForm_Resize();
    void MDIForm_Unload();
    void picStatus_DblClick();
    void mnuClose_Click();
    void mnuExit_Click();
    void mnuAccountInfo_Click();
    void mnuSNA_Click();
    void mnuChangePassword_Click();
    void mnuFeedback_Click();
    void mnuAbout_Click();
    void tvMenu_NodeClick(QTreeWidgetItem* node);

protected:
    void controlsCreated(QWidget* window) override;
    void Form_Load() override { MDIForm_Load(); }
    void Form_Activate() override { MDIForm_Activate(); }
    void Form_Unload() override { MDIForm_Unload(); }

private:
    // What the session reports and asks.
    void statusChanged(const QString& text);
    void signedIn();
    void signedOut();
    void editorActivated();
    void editorUnloaded();
    void startWindowActivated();
    void workingOffline();
    void startWindowClosed();
    // Back to the start window: tree panel closed, every other window hidden, start window shown.
    void backToStartWindow();

    // Width of the tree panel in pixels; 0 closes it.
    void setPicMenuWidth(int pixels);
    QTreeWidgetItem* node(const QString& key);
    // form: the window's instance, made on first use.
    void openSignedIn(pl::Form* (*form)());

    bool mboolSplashed = false;
    QList<QIcon> ilImages;
};
