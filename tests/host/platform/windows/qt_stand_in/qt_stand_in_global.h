#pragma once

// The few names of the toolkit's global header that the sizing filter uses,
// for the MinGW check, which has no build of the toolkit: the filter's
// Windows branch compiles against these stand-ins and runs under wine.

#include <cstdint>

#if defined(_WIN32)
#define Q_OS_WIN
#endif

#define Q_UNUSED(x) (void)(x)

using qintptr = std::intptr_t;
using quintptr = std::uintptr_t;
using WId = quintptr;
