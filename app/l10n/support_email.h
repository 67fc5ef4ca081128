#pragma once

#include <QString>

namespace quorval {

// The address the network-error messages end with: a setting of the
// deployment (the build setting QUORVAL_SUPPORT_EMAIL).
QString supportEmailAddress();

} // namespace quorval
