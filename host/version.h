#pragma once

// The program's version, from the project version the build passes in as
// QUORVAL_VERSION_MAJOR, _MINOR, _PATCH and _BUILD. Included by C++ code and
// by the resource script, so it holds nothing but macros for the latter.

#if !defined(QUORVAL_VERSION_MAJOR) || !defined(QUORVAL_VERSION_MINOR) || !defined(QUORVAL_VERSION_PATCH)              \
    || !defined(QUORVAL_VERSION_BUILD)
#error "the build defines QUORVAL_VERSION_MAJOR, QUORVAL_VERSION_MINOR, QUORVAL_VERSION_PATCH and QUORVAL_VERSION_BUILD"
#endif

#define QUORVAL_STRINGIFY_(tokens) #tokens
#define QUORVAL_STRINGIFY(tokens) QUORVAL_STRINGIFY_(tokens)

// "1.8.26+211": one literal, since resource compilers do not join adjacent
// ones. Spaces between the tokens would end up in the text.
// clang-format off
#define QUORVAL_VERSION_TEXT \
    QUORVAL_STRINGIFY(QUORVAL_VERSION_MAJOR.QUORVAL_VERSION_MINOR.QUORVAL_VERSION_PATCH+QUORVAL_VERSION_BUILD)
// clang-format on

#ifndef RC_INVOKED
// The log file's header writes this; the executable's version block carries
// the same text.
inline constexpr char kQuorvalVersion[] = QUORVAL_VERSION_TEXT;
#endif
