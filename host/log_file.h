#pragma once

// The host's debug log file "debug.log" and rule-set folder "rules", both in
// the base folder "com.brenmoor.quorval" under the roaming application-data
// folder, or under the temp folder when there is no roaming folder. Paths are
// handed out as UTF-8.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The base folder that holds the log file and the rule-set folder, by its
// full Unicode path, created 0700 when missing; nullopt when no folder can
// be found or the one found is not this user's alone (another user's, one
// others may write to, a link: see platform::PrivateFolderProblem, said
// once on the console). Code that needs the folder itself starts from this one,
// never from a UTF-8 text: Windows would read a narrow text in the ANSI
// code page.
std::optional<std::filesystem::path> GetBaseFolderPath();

// The log file's full path; empty when no folder can be found or the
// existing one is refused. Creates nothing.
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
