#pragma once

#include "support/qtprinters.h"
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Base of the tests that touch the program: a fresh program folder (Templates/ copied from the
// source tree, an empty Files/) and settings store in a temporary folder, no window loaded, the
// sign-in state empty, message boxes answered by the seam.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString appPath() const { return m_dir.path(); }
    // The status line's text, and the texts of the message boxes shown so far.
    static QString status();
    static QStringList prompts();
    QString filesPath(const QString& name = {}) const;
    // Writes a file into the temporary folder and returns its path.
    QString writeFile(const QString& relativePath, const QByteArray& content) const;
    QByteArray readFile(const QString& path) const;

private:
    QTemporaryDir m_dir;
};

class frmAppMain;

// The main window shown as after its splash. It and status() are there for the tests of the whole
// program only, resetSignInState() from the services' tests up.
frmAppMain& showMainWindow();

// Every variable of the sign-in state back to its value at program start.
void resetSignInState();
// The services' test seams (FTP, the transfer module) back at their usual places.
void resetServicesSeams();

// Every test seam as a test starts with it: message boxes and file dialogs answered by their seams
// with nothing recorded or queued, modal windows returning at once, the service, FTP and page
// module at their usual places, the settings store writable.
void resetTestSeams();

// Lets queued events and deferred deletions run.
void settle();
