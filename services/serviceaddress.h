#pragma once

#include <QString>

// The service's base address: scheme, host and the final "/". Fixed at build time; tests point
// it at their loopback server.
QString serviceBase();
void setServiceBaseForTesting(const QString& base);

// A query value as it goes on the wire: UTF-8, every byte but A-Z, a-z, 0-9 and "-._~"
// percent-encoded, so that the service reads back exactly the text the member typed.
QString encodeQueryValue(const QString& value);
