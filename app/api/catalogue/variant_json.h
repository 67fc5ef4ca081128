#pragma once

// Values between QML and the catalogue's JSON maps.

#include "core/json_read.h"

#include <QVariant>

namespace quorval {

// Maps, lists, texts, numbers, bools and null; a whole real number (all a
// view's numbers are reals) becomes an integer, so prices stay integral.
Json jsonFromVariant(const QVariant& value);
QVariant variantFromJson(const Json& value);

} // namespace quorval
