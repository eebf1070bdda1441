#pragma once

#include <QStringList>

// The program's one country list, in its stored order; every country box shows it.
const QStringList& CountryList();
