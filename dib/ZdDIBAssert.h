#pragma once

#include "Exceptions.h"

// Broken invariants of the DIB library name its unit, not the source file.
#define ZD_DIB_ASSERT(condition, message)                         \
    do {                                                          \
        if (!(condition))                                         \
            throw EAssertionFailed((message), "ZdDIB", __LINE__); \
    } while (false)
