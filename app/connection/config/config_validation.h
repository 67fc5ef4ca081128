#pragma once

#include "core/config_text.h"

#include <string>
#include <vector>

namespace quorval {

// The problems of a configuration's references and groups, each a fixed
// prefix with the tags and paths written after it; empty when there are
// none. Odd shapes are reported or skipped; only a group member that is not
// a text throws ConfigShapeError (it never meets one: it only runs on
// configurations that parsed into a graph).
std::vector<std::string> validateConfig(const Json& config);

} // namespace quorval
