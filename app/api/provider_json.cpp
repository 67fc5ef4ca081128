#include "api/provider_json.h"

#include <QJsonDocument>

#include <cmath>

namespace quorval::provider_json {

std::optional<std::int64_t> integerOf(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double real = value->get<double>();
        if (!std::isfinite(real) || std::fabs(real) > 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(real);
    }
    return std::nullopt;
}

std::optional<double> realOf(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> boolOf(const Json* value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

QString textOf(const Json& value)
{
    return QString::fromStdString(jsonTextForm(value));
}

QVariant toVariant(const Json& value)
{
    const QByteArray text = QByteArray::fromStdString("[" + value.dump() + "]");
    const QVariantList wrapped = QJsonDocument::fromJson(text).toVariant().toList();
    return wrapped.isEmpty() ? QVariant() : wrapped.front();
}

std::int64_t ratePercent(double rate)
{
    return static_cast<std::int64_t>(std::llround(rate * 100.0));
}

} // namespace quorval::provider_json
