#pragma once

#include <QString>

#include <optional>

namespace quorval {

// The folder the host keeps its log file and rule sets in, and where the
// app keeps its key-value store: "com.brenmoor.quorval" under the roaming
// folder, or under the temp folder when there is no roaming folder. The
// app works this out itself, by the host's rule, since it never includes
// host code.
QString appBaseFolder();

// Redirects appBaseFolder(), for tests; none restores the real rule.
void setAppBaseFolderOverride(std::optional<QString> folder);

} // namespace quorval
