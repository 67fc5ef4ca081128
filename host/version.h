#pragma once

// The program's version text, as the log file's header writes it. The
// executable's version block carries the same text.
inline constexpr char kQuorvalVersion[] = "1.8.26+211";
