#pragma once

#include "platform/msgbox.h"

#include <ostream>

// A message box's buttons, icon and answer by name in test failures.
namespace pl {

inline void PrintTo(MsgBoxButtons buttons, std::ostream* os)
{
    static const char* const names[] = {"OkOnly", "OkCancel", "YesNo"};
    *os << names[int(buttons)];
}
inline void PrintTo(MsgBoxIcon icon, std::ostream* os)
{
    static const char* const names[] = {"None", "Critical", "Question", "Exclamation", "Information"};
    *os << names[int(icon)];
}
inline void PrintTo(MsgBoxResult result, std::ostream* os)
{
    static const char* const names[] = {"Ok", "Cancel", "Yes", "No"};
    *os << names[int(result)];
}

} // namespace pl
