#pragma once

#include "platform/runtimeerror.h"

#include <QString>
#include <functional>

// The number of the run-time error the step raises, 0 when it raises none; its description goes
// into `description` when one is asked for.
inline int errorOf(const std::function<void()>& step, QString* description = nullptr)
{
    try {
        step();
    } catch (const pl::RuntimeError& error) {
        if (description)
            *description = error.description();
        return error.number();
    }
    return 0;
}
