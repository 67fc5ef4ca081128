#pragma once

// What a configuration may make the tunnel core do with the rights it runs
// with: the core changes the network and keeps its files in the profile
// folder, so the configuration, which comes from outside, must not choose
// where it reads or writes nor whom it listens to.

#include "core/config_text.h"

#include <QString>

#include <optional>

namespace quorval {

// Confines `config` in place: a local rule set's path becomes "rules/"
// and its file name (a set without a rule-set file name is dropped), the
// log has no output file of its own (its lines reach the host's log), the
// cache file has no path (the core's own, in its base folder), and every
// inbound listens on loopback only ("127.0.0.1" unless it names a loopback
// address). True when anything changed.
bool confineForCore(Json& config);

// The text with its configuration confined; the same text when nothing
// changed, none when it does not decode.
std::optional<QString> confinedConfigText(const QString& text);

} // namespace quorval
