/*
 * Implements lookup, comparison and printing for the values that messages carry. A map is a vector
 * of pairs searched from the front, and value equality, which compares the held type first,
 * decides whether a key matches. Printing walks nested lists and maps recursively and marks
 * integer widths, so numbers that differ only in width also look different.
 */
#include "codec/encodable_value.h"

#include <sstream>

namespace engine {

EncodableMap::EncodableMap(std::initializer_list<Entry> entries)
{
    // A repeated key keeps its first place but takes the last value: a=1, b=2, a=3 becomes a=3,
    // b=2.
    for (const auto& [key, value] : entries)
        insert_or_assign(key, value);
}

void EncodableMap::insert_or_assign(EncodableValue key, EncodableValue value)
{
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

void EncodableMap::append(EncodableValue key, EncodableValue value)
{
    entries_.emplace_back(std::move(key), std::move(value));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const
{
    for (const auto& entry : entries_) {
        // The first match wins, which matters because append() can leave duplicates. The pointer
        // refers into the vector, so a later insertion may invalidate it.
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

const EncodableValue* EncodableMap::find(std::string_view key) const
{
    for (const auto& entry : entries_) {
        // Keys that are not strings are passed over, and no temporary value is built for the
        // comparison.
        if (const auto* text = entry.first.getIf<std::string>(); text && *text == key)
            return &entry.second;
    }
    return nullptr;
}

bool EncodableMap::operator==(const EncodableMap& other) const
{
    // Order counts: the same entries in another order compare unequal.
    return entries_ == other.entries_;
}

bool EncodableValue::isInteger() const
{
    return std::holds_alternative<std::int32_t>(*this) || std::holds_alternative<std::int64_t>(*this);
}

std::int64_t EncodableValue::integerValue() const
{
    if (const auto* i = getIf<std::int32_t>())
        return *i;
    if (const auto* l = getIf<std::int64_t>())
        return *l;
    // Zero also stands for "not an integer", so ask isInteger() first where the difference
    // matters.
    return 0;
}

bool operator==(const EncodableValue& a, const EncodableValue& b)
{
    // Types must agree, so int32 5 and int64 5 differ, also as map keys. The check also keeps
    // std::get below from throwing.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            return left == std::get<T>(b.variant());
        },
        a.variant());
}

namespace {

void describeInto(std::ostringstream& out, const EncodableValue& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                out << v << "i32";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out << v << "i64";
            } else if constexpr (std::is_same_v<T, double>) {
                // Default stream precision gives six significant digits, so 0.1234567 prints as
                // 0.123457 and 2.0 as 2.
                out << v;
            } else if constexpr (std::is_same_v<T, std::string>) {
                out << '"' << v << '"';
            } else if constexpr (std::is_same_v<T, EncodableBytes>) {
                out << "bytes[" << v.size() << "]";
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out << '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out << ", ";
                    describeInto(out, v[i]);
                }
                out << ']';
            } else {
                out << '{';
                bool first = true;
                for (const auto& [key, item] : v) {
                    if (!first)
                        out << ", ";
                    first = false;
                    describeInto(out, key);
                    out << ": ";
                    describeInto(out, item);
                }
                out << '}';
            }
        },
        value.variant());
}

} // namespace

std::string describe(const EncodableValue& value)
{
    std::ostringstream out;
    describeInto(out, value);
    return out.str();
}

} // namespace engine
