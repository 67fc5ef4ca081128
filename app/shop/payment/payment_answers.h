#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace quorval {

// A member of an answer's data as text: a string as it is, a number in
// decimal, anything else (or none) as the empty text.
QString paymentMemberText(const nlohmann::ordered_json& data, const char* key);

// Whether a payment's or an order's status says it was paid.
bool isPaidStatus(const QString& status);

} // namespace quorval
