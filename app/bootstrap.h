#pragma once

#include <QString>

// What every start of the program does once its application object exists and before the event
// loop runs: the program itself, its tests and its benchmarks all start through here.
void bootstrap(const QString& applicationName = QStringLiteral("Pelmor"));
