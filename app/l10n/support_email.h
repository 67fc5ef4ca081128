#pragma once

#include <QString>

namespace quorval {

// The address the network-error messages end with and the app gives for
// support: the deployment's one support-address setting
// (QUORVAL_SUPPORT_ADDRESS).
QString supportContactAddress();

} // namespace quorval
