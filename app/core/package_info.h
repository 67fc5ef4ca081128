#pragma once

#include <QString>

namespace quorval {

// The application's version text as the build gives it ("1.8.26").
QString packageVersion();

} // namespace quorval
