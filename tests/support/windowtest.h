#pragma once

#include "support/apptest.h"
#include "support/httpserver.h"

#include "platform/form.h"
#include "shell/wsexchange.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// What every exchange with the service shows when its answer is late.
extern const QString kTimedOut;
// A whole profile, as the sign-in's reply carries it after its result code.
extern const QByteArray kProfile;

// The control of that object name in a loaded window; the test fails when it is not there.
template <class T>
T* ctl(const pl::Form* form, const char* name)
{
    T* control = form && form->widget() ? form->widget()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!control)
        ADD_FAILURE() << "no control " << name;
    return control;
}

template <class T>
T* ctl(const pl::Form& form, const char* name)
{
    return ctl<T>(&form, name);
}

// Waits until the exchange's answer has come back and been handled; a window closed meanwhile
// ends the wait.
void settleExchange(WSExchange* exchange);

// The controls of the one window a fixture tests, reached by name; Window() finds that window
// without creating it.
template <auto Window>
class WindowControls {
protected:
    template <class T>
    static T* ctl(const char* name)
    {
        return ::ctl<T>(Window(), name);
    }
    static QLineEdit* edit(const char* name) { return ctl<QLineEdit>(name); }
    static void settleExchange(const char* name) { ::settleExchange(ctl<WSExchange>(name)); }
};

// Windows that talk to the service, with a loopback HTTP server standing in for it.
class ServiceTest : public AppTest {
protected:
    void SetUp() override;

    TestHttpServer server;
};
