#include "services/serviceaddress.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

TEST(encodeQueryValue, KeepsOnlyUnreservedCharacters)
{
    struct Case {
        const char* value;
        const char* wire;
    };
    const Case cases[] = {
        {"plain-Text_1.2~", "plain-Text_1.2~"},
        {"a&b=c#d", "a%26b%3Dc%23d"},
        {"p+q r", "p%2Bq%20r"},
        {"%41", "%2541"},
        {"?/:", "%3F%2F%3A"},
        {"Zo\xC3\xAB", "Zo%C3%AB"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeQueryValue(QString::fromUtf8(c.value)), QString::fromLatin1(c.wire)) << c.value;
}
