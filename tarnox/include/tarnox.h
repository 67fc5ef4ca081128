/* The tunnel core's C interface, as the host calls it.
 *
 * Every text argument is a zero-terminated UTF-8 text that the core copies
 * if it keeps it. Every non-null text the core returns belongs to the
 * caller, who frees it exactly once with FreeString.
 *
 * This stand-in carries no traffic. TARNOX_STANDIN_FAULT makes its steps
 * fail or take longer, for the host's tests: comma-separated
 * "step=action" entries, the steps setup, create, start and close, the
 * actions fail, zero (create only: a handle of 0) and delay:<ms>, joined
 * with "+", e.g. "start=delay:3000+fail,close=delay:8000".
 */
#ifndef TARNOX_H
#define TARNOX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TARNOX_BUILDING)
#define TARNOX_API __declspec(dllexport)
#else
#define TARNOX_API __declspec(dllimport)
#endif
#else
#define TARNOX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives the core's log lines, possibly several in one text, from any
 * of the core's threads. */
typedef void (*TarnoxLogCallback)(const char* line);

/* Handed to NewService. Only the log callback is read; the rest must be
 * zero. */
typedef struct TarnoxOptions {
    uint8_t reserved0[16];
    TarnoxLogCallback logCallback;
    uint8_t reserved1[80];
} TarnoxOptions;

#ifdef __cplusplus
static_assert(sizeof(TarnoxOptions) == 104, "the options block is 104 bytes");
static_assert(offsetof(TarnoxOptions, logCallback) == 16, "the log callback sits at byte 16");
#else
_Static_assert(sizeof(TarnoxOptions) == 104, "the options block is 104 bytes");
_Static_assert(offsetof(TarnoxOptions, logCallback) == 16, "the log callback sits at byte 16");
#endif

/* One-time set-up: the base folder against which relative paths of the
 * configuration resolve, the working and temporary folders. Null on
 * success, otherwise an error text. */
TARNOX_API char* Setup(
    const char* basePath, const char* workingPath, const char* tempPath, int32_t flags, int32_t reserved);

/* Nonzero asks the core to keep its memory use low. */
TARNOX_API void SetMemoryLimit(int32_t enabled);

/* Creates a service from a JSON configuration. Returns its handle (1 and
 * up, never reused), or a negative number on failure, with the reason in
 * LibtarnoxGetLastError. `fileDescriptor` is -1 when the caller hands no
 * descriptor over. */
TARNOX_API int64_t NewService(const char* configuration, int64_t fileDescriptor, const TarnoxOptions* options);

/* The reason of the last failed NewService, or null. */
TARNOX_API char* LibtarnoxGetLastError(void);

/* Null on success, otherwise an error text. */
TARNOX_API char* ServiceStart(int64_t handle);

/* Stops and releases the service; the handle is dead afterwards whatever
 * the result. Null on success, otherwise an error text. */
TARNOX_API char* ServiceClose(int64_t handle);

TARNOX_API void FreeString(char* text);

/* Debug counters of the stand-in core, for tests. */
typedef struct TarnoxStandinStats {
    int64_t stringsReturned;
    int64_t stringsFreed;
    /* FreeString of a text the core never returned, or freed already. */
    int64_t invalidFrees;
    int64_t setupCalls;
    int64_t memoryLimitCalls;
    /* Services created and not yet closed. */
    int64_t openServices;
} TarnoxStandinStats;

TARNOX_API void TarnoxStandinGetStats(TarnoxStandinStats* stats);

#ifdef __cplusplus
}
#endif

#endif /* TARNOX_H */
