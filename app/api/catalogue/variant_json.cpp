/*
 * Turns a value from QML into JSON by its runtime type, walking maps and lists recursively, and
 * leaves the way back to provider_json.
 */
#include "api/catalogue/variant_json.h"

#include "api/provider_json.h"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace quorval {

Json jsonFromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    // A script value is unwrapped first, since the type switch below has no case for it; an
    // undefined one unwraps to an invalid variant and so ends as null.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return jsonFromVariant(value.value<QJSValue>().toVariant());
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Below 9.0e15, which is under 2^53, a double holds each whole number exactly, so the cast
        // loses nothing: 12.0 becomes 12, while 12.5 and 1e16 stay doubles.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<std::int64_t>(number);
        return number;
    }
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantMap: {
        Json map = Json::object();
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map[it.key().toStdString()] = jsonFromVariant(it.value());
        return map;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QVariant& item : value.toList())
            list.push_back(jsonFromVariant(item));
        return list;
    }
    default:
        break;
    }
    // Types without a case of their own, a QVariantHash for one, are converted and sent round once
    // more, so the map or list case above does the work.
    if (value.canConvert<QVariantMap>())
        return jsonFromVariant(QVariant(value.toMap()));
    if (value.canConvert<QVariantList>())
        return jsonFromVariant(QVariant(value.toList()));
    return value.toString().toStdString();
}

QVariant variantFromJson(const Json& value)
{
    return provider_json::toVariant(value);
}

} // namespace quorval
