#pragma once

#include <QString>

namespace pl {

// The program's folder: the folder of the executable, beside which Templates/ and Files/
// stand. Tests point it at a temporary folder.
QString AppPath();
void setAppPath(const QString& path);

} // namespace pl
