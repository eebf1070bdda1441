// A second copy of the program as far as the settings store goes: writes values into the store
// given, one by one, and tells on its output each value written once the write has returned.
//
//   registrywriter STORE PREFIX COUNT
//
// The values are "PREFIX-0", "PREFIX-1", ... in the key Software\Writers, each holding the text of
// its own name. COUNT 0 writes until killed. Exits with 1 at the first write that fails.

#include "platform/registry.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace pl::reg;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    setStorePath(QString::fromLocal8Bit(argv[1]));
    const QByteArray prefix(argv[2]);
    const long count = std::atol(argv[3]);
    for (long i = 0; count == 0 || i < count; ++i) {
        const QByteArray name = prefix + '-' + QByteArray::number(qlonglong(i));
        HKEY key = 0;
        LONG status =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Writers", 0, REG_OPTION_NON_VOLATILE, 0x3F, &key, nullptr);
        if (status == ERROR_SUCCESS)
            status = RegSetValueExA(key, name, 0, REG_SZ, name.constData(), DWORD(name.size() + 1));
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) {
            std::fprintf(stderr, "writing %s: %d\n", name.constData(), int(status));
            return 1;
        }
        // One write a line, whole: a kill never cuts a line in two.
        const QByteArray line = name + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 1;
    }
    return 0;
}
