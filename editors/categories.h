#pragma once

#include <QStringList>

// The categories every editor offers, in their order.
const QStringList& categoryList();
