#pragma once

#include "platform/registry.h"

#include <QString>
#include <QVariant>

extern QString gstrRegistryRoot;

// Loads the stored settings at start-up: the member id, or on a machine's first start the key
// with "Member" = "None".
void RegistryLoadSettings();

void RegistryCreateNewKey(pl::reg::HKEY hKey, const QString& strKey);
// The value by its type: a QString (REG_SZ), a QByteArray (REG_BINARY), a qint32 (REG_DWORD), or
// an invalid QVariant (Empty).
QVariant RegistryGetKeyValue(pl::reg::HKEY hKey, const QString& strKeyName, const QString& strValueName);
void RegistrySetKeyValue(pl::reg::HKEY hKey, const QString& strKeyName, const QString& strValueName,
                         const QVariant& vValue, long lType);
