#pragma once

#include <QStringList>

// The program's one list of country names, in the order every country box shows them.
const QStringList& countryList();
