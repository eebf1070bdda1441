#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The system registry of the original platform, over a store of our own: one INI file in the
// user's configuration folder, a key a group. Only the calls and codes the program uses.
namespace pl::reg {

using HKEY = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(0x80000002u);

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD KEY_QUERY_VALUE = 0x1;

LONG RegCreateKeyExA(HKEY hKey, const QByteArray& subKey, DWORD reserved, DWORD options, DWORD samDesired, HKEY* result,
                     DWORD* disposition);
LONG RegOpenKeyExA(HKEY hKey, const QByteArray& subKey, DWORD options, DWORD samDesired, HKEY* result);
// With data null, tells the type and the size only. A buffer too small gives ERROR_MORE_DATA.
LONG RegQueryValueExA(HKEY hKey, const QByteArray& valueName, DWORD* type, void* data, DWORD* cbData);
// A write that fails (ERROR_DISK_FULL when the disk is full, else ERROR_ACCESS_DENIED) leaves the
// store as it was. RegCreateKeyExA writes the same way when it creates a key.
LONG RegSetValueExA(HKEY hKey, const QByteArray& valueName, DWORD reserved, DWORD type, const void* data, DWORD cbData);
LONG RegCloseKey(HKEY hKey);

// The store's file; tests point it elsewhere.
QString storePath();
void setStorePath(const QString& path);
// Makes the store refuse every write, as a store without the right to write would.
void setReadOnlyForTesting(bool readOnly);

} // namespace pl::reg
