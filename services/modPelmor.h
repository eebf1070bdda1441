#pragma once

#include <QString>

class QComboBox;

namespace pl {
class Form;
class RuntimeError;
} // namespace pl

// Caption of the main window and title of every message box.
extern QString gstrAppTitle;

// The FTP account, set by the main window at load.
extern QString gstrFTPHost;
extern QString gstrFTPUser;
extern QString gstrFTPPassword;

// True when a window of that name is loaded.
bool IsFormLoaded(const pl::Form& frm);

// Index of the first entry whose text equals strText exactly, or -1.
int GetComboIndex(const QComboBox* cbo, const QString& strText);

// The file name of a path: what follows its last "/"; with bNoExtension, cut before its first ".".
QString GetFileName(const QString& strPath, bool bNoExtension);

// A message box with the information icon and the application title, OK only.
void inform(const QString& text);

// The program's error report: number, description and procedure, with the critical icon.
void showErrorReport(const pl::RuntimeError& error, const QString& procedure);

// Blanks removed at both ends; tabs and line breaks stay, as the original's Trim left them.
QString Trim(const QString& text);

// The documents folder, with its final "/".
QString filesFolder();
