#pragma once

// The host's debug log file "debug.log" and rule-set folder "rules", both in
// the base folder "com.brenmoor.quorval" under the roaming application-data
// folder, or under the temp folder when there is no roaming folder. Paths are
// handed out as UTF-8.

#include <string>
#include <string_view>

// The log file's full path; empty only when no folder at all can be found.
// Creates nothing.
std::string GetLogFilePath();

// Empties the log file and writes its header, once per process.
void InitLogFile();

// Whether the log path is known (InitLogFile succeeded).
bool IsLogFileInitialized();

// Appends one timestamped line per non-empty line of `text`; a null text is
// ignored. Never reports an error.
void AppendToLogFile(const char* text);

std::string StripAnsiCodes(std::string_view text);

// The rule-set folder's full path, created if missing; empty on failure.
std::string GetRuleSetDir();

// Forgets the initialised state so that the next call prepares the file
// again; for tests. Whether TRACE and DEBUG lines are written stays as the
// process first decided.
void ResetLogFileForTesting();
