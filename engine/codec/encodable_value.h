#pragma once

// The values that cross between host and app. Strings are kept as raw bytes:
// a receiver decides whether they are valid UTF-8, the codec never does.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;

// Insertion-ordered map, so that decoding and re-encoding a message gives
// the same bytes. Lookups are linear: channel maps hold a handful of keys.
class EncodableMap {
public:
    using Entry = std::pair<EncodableValue, EncodableValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    EncodableMap() = default;
    EncodableMap(std::initializer_list<Entry> entries);

    // Replaces the value of an existing key, else appends.
    void insert_or_assign(EncodableValue key, EncodableValue value);
    const EncodableValue* find(const EncodableValue& key) const;
    const EncodableValue* find(std::string_view key) const;
    const EncodableValue* find(const char* key) const { return find(std::string_view(key)); }
    const EncodableValue* find(const std::string& key) const { return find(std::string_view(key)); }

    // Defined below EncodableValue: clang instantiates the vector's
    // constexpr members at first use, which needs the complete element.
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;
    void reserve(std::size_t n);
    // Appends without a duplicate check; the decoder keeps what the peer sent.
    void append(EncodableValue key, EncodableValue value);

    bool operator==(const EncodableMap& other) const;

private:
    std::vector<Entry> entries_;
};

using EncodableBytes = std::vector<std::uint8_t>;

using EncodableVariant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
    EncodableBytes, EncodableList, EncodableMap>;

class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    EncodableValue() = default;
    EncodableValue(const char* text)
        : EncodableVariant(std::string(text))
    {
    }
    EncodableValue(std::string_view text)
        : EncodableVariant(std::string(text))
    {
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T> const T* getIf() const { return std::get_if<T>(static_cast<const EncodableVariant*>(this)); }

    // Either integer width; int32 and int64 stay apart as the sender chose.
    bool isInteger() const;
    std::int64_t integerValue() const;

    const EncodableVariant& variant() const { return *this; }
};

inline std::size_t EncodableMap::size() const
{
    return entries_.size();
}
inline bool EncodableMap::empty() const
{
    return entries_.empty();
}
inline EncodableMap::const_iterator EncodableMap::begin() const
{
    return entries_.begin();
}
inline EncodableMap::const_iterator EncodableMap::end() const
{
    return entries_.end();
}
inline void EncodableMap::reserve(std::size_t n)
{
    entries_.reserve(n);
}

bool operator==(const EncodableValue& a, const EncodableValue& b);

// A readable rendering for logs and test failures; bytes of strings are shown
// as they are, so never log a value that may carry a secret.
std::string describe(const EncodableValue& value);

} // namespace engine
