#include "shop/payment/payment_answers.h"

#include <cstdint>

namespace quorval {

QString paymentMemberText(const nlohmann::ordered_json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    return QString::fromStdString(it->dump());
}

bool isPaidStatus(const QString& status)
{
    // "completed" is what the backend answers for an order paid in full; the
    // payment request already takes it as paid.
    return status == QLatin1String("succeeded") || status == QLatin1String("completed");
}

} // namespace quorval
