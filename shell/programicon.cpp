#include "programicon.h"

#include <QString>

const QIcon& programIcon()
{
    // The sizes window managers draw a window's icon at: 16 in title bars and menus, 32 in task
    // bars, 48 in window switchers. Each size is decoded at start and sent to the X server with
    // every window, so a larger one would slow the start for nobody: a desktop that wants one (a
    // dock) takes it from the icon theme the desktop entry names, which holds every size.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 32, 48})
            made.addFile(QStringLiteral(":/pelmor/pelmor-%1.png").arg(size), QSize(size, size));
        return made;
    }();
    return icon;
}
