#pragma once

#include "shell/frmAppMain.h"

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The main window's controls, reached by their names as the member's eye reaches them; reaching
// one loads the window. The window hands none of them out: it sets them itself.
namespace appMain {

QLabel* lblStatus();
QLabel* lblLoginStatus();
QWidget* picMenu();
QTreeWidget* tvMenu();
QAction* mnuClose();
QAction* mnuExit();
QAction* mnuAccountInfo();
QAction* mnuSNA();
QAction* mnuChangePassword();
QAction* mnuFeedback();
QAction* mnuAbout();

// The tree menu's node of that key, or nullptr.
QTreeWidgetItem* node(const QString& key);
// The tree panel's width in pixels; 0: closed.
int picMenuWidth();
void setPicMenuWidth(int pixels);

} // namespace appMain
