#pragma once

// What a configuration may make the tunnel core do with the rights it runs
// with: the core changes the network and keeps its files in the profile
// folder, so the configuration, which comes from outside, must not choose
// where it reads or writes nor whom it listens to.

#include "core/config_text.h"

#include <QString>

#include <optional>

namespace quorval {

// Confines `config` in place, wherever in it a member stands: a local rule
// set's path becomes "rules/" and its file name (a set without a rule-set
// file name is dropped); every other member that names a file or folder of
// the machine is dropped (certificate and key paths, data folders, the log's
// own file, the cache file's path, a hosts file...), so the core keeps to
// its base folder; and every listener listens on loopback only
// ("127.0.0.1", its port kept, unless it names a loopback address). True
// when anything changed.
bool confineForCore(Json& config);

// The text with its configuration confined; the same text when nothing
// changed, none when it does not decode.
std::optional<QString> confinedConfigText(const QString& text);

} // namespace quorval
