#pragma once

#include <QIcon>

// The program's own icon (desktop/pelmor.svg), at the sizes windows and title bars draw it.
const QIcon& programIcon();
