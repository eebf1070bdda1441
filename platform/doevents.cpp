#include "doevents.h"

#include <QCoreApplication>

namespace pl {

void DoEvents()
{
    QCoreApplication::processEvents();
}

} // namespace pl
