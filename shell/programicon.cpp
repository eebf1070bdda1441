#include "programicon.h"

#include <QString>

const QIcon& programIcon()
{
    // No larger size: a window hands every size of its icon to the X server when it is made.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 22, 24, 32, 48, 64, 128})
            made.addFile(QStringLiteral(":/pelmor/pelmor-%1.png").arg(size), QSize(size, size));
        return made;
    }();
    return icon;
}
