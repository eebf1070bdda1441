#include "mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace appMain {

namespace {

template <class T>
T* control(const char* name)
{
    frmAppMain& main = frmAppMain::instance();
    main.Load();
    T* found = main.widget()->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "the main window has no control " << name;
    return found;
}

} // namespace

QLabel* lblStatus()
{
    return control<QLabel>("lblStatus");
}
QLabel* lblLoginStatus()
{
    return control<QLabel>("lblLoginStatus");
}
QWidget* picMenu()
{
    return control<QWidget>("picMenu");
}
QTreeWidget* tvMenu()
{
    return control<QTreeWidget>("tvMenu");
}
QAction* mnuClose()
{
    return control<QAction>("mnuClose");
}
QAction* mnuExit()
{
    return control<QAction>("mnuExit");
}
QAction* mnuAccountInfo()
{
    return control<QAction>("mnuAccountInfo");
}
QAction* mnuSNA()
{
    return control<QAction>("mnuSNA");
}
QAction* mnuChangePassword()
{
    return control<QAction>("mnuChangePassword");
}
QAction* mnuFeedback()
{
    return control<QAction>("mnuFeedback");
}
QAction* mnuAbout()
{
    return control<QAction>("mnuAbout");
}

QTreeWidgetItem* node(const QString& key)
{
    // The window keeps each node's key as the node's user data.
    for (QTreeWidgetItemIterator it(tvMenu()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

int picMenuWidth()
{
    // The panel is given a fixed width: its maximum is the width given, shown or not.
    return picMenu()->maximumWidth();
}

void setPicMenuWidth(int pixels)
{
    picMenu()->setFixedWidth(pixels);
}

} // namespace appMain
