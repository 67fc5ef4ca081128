/*
 * Turns a configuration object into base64 text and back. decodeConfigText() checks in a fixed
 * order, base64, UTF-8, nesting, JSON syntax and finally that the outermost value is an object,
 * and the first failure decides the error. encodeConfigText() writes the object out and encodes
 * the bytes. Both directions use one alphabet, from which the decode table is computed at compile
 * time.
 */
#include "core/config_text.h"

#include "core/json_read.h"

#include <array>
#include <cstdint>

namespace quorval {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives each alphabet character its position, "A" 0 and "/" 63, and -1 to every other byte, "="
// included.
constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table {};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

// Straight into the text's own storage: the configuration is large and
// passed as text everywhere.
QString encodeBase64(std::string_view bytes)
{
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters. The storage starts
    // uninitialized, so the code below must write exactly this many.
    QString out(static_cast<qsizetype>((bytes.size() + 2) / 3 * 4), Qt::Uninitialized);
    QChar* write = out.data();
    // The mask keeps the low six bits, so callers only shift.
    const auto put = [&write](std::uint32_t index) { *write++ = QLatin1Char(kAlphabet[index & 63]); };
    const auto byte = [&bytes](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[i])); };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        put(n >> 18);
        put(n >> 12);
        put(n >> 6);
        put(n);
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left over gives two characters and "==", two give three and "=". For example "M"
    // becomes "TQ==".
    if (rest > 0) {
        const std::uint32_t n = (byte(i) << 16) | (rest == 2 ? byte(i + 1) << 8 : 0);
        put(n >> 18);
        put(n >> 12);
        if (rest == 2)
            put(n >> 6);
        else
            *write++ = QLatin1Char('=');
        *write++ = QLatin1Char('=');
    }
    return out;
}

// A template, so that UTF-16 text and plain bytes are both read in place. Empty input gives an
// empty string, not none.
template <typename Char> std::optional<std::string> decodeBase64(const Char* text, std::size_t size)
{
    // Padded input only: every group of four is complete, and "=" stands
    // only in the last one, at its end.
    if (size % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // Only the last two characters are looked at; an "=" further forward stays in the body, where
    // the table refuses it.
    if (size > 0 && text[size - 1] == Char('='))
        padding = size >= 2 && text[size - 2] == Char('=') ? 2 : 1;
    const std::size_t body = size - padding;
    // For "TQ==" the body is 2 characters, 12 bits, so one byte.
    std::string out(body * 6 / 8, '\0');
    char* write = out.data();
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < body; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // Anything beyond ASCII must not be folded into a byte that passes.
        const std::int8_t value = c < 0x80 ? kDecodeTable[c] : std::int8_t(-1);
        if (value < 0)
            return std::nullopt;
        // Bits already written run off the top of the unsigned value; at most twelve are still
        // needed at a time.
        accumulator = (accumulator << 6) | std::uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *write++ = static_cast<char>((accumulator >> bits) & 0xff);
        }
    }
    return out;
}

} // namespace

std::optional<std::string> decodeBase64Strict(std::string_view text)
{
    return decodeBase64(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

bool isWellFormedUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        // The range allowed for the second byte, narrowed below for some leads; later bytes always
        // take the full 0x80 to 0xbf.
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        // Starts at 0xc2, since 0xc0 and 0xc1 could only begin overlong forms of ASCII.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off at the end is refused before its missing bytes are read.
        if (end - p < length)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xbf)
                return false;
        }
        p += length;
    }
    return true;
}

DecodedConfig decodeConfigText(const QString& text)
{
    std::optional<std::string> bytes = decodeBase64(text.utf16(), static_cast<std::size_t>(text.size()));
    if (!bytes)
        return {std::nullopt, "configuration is not base64"};
    if (!isWellFormedUtf8(*bytes))
        return {std::nullopt, "configuration is not UTF-8"};
    // The bound of every JSON text the client reads, so that the copies,
    // comparisons and encodes that recurse once a level never meet a
    // deeper one.
    BoundedJson parsed = parseBoundedJson(*bytes);
    if (parsed.tooDeep)
        return {std::nullopt, std::string(kConfigTooDeep)};
    // Only the position: the library's own message quotes the text it read.
    if (parsed.errorByte || !parsed.value)
        return {std::nullopt, "configuration is not JSON (byte " + std::to_string(parsed.errorByte.value_or(0)) + ")"};
    Json config = std::move(*parsed.value);
    // A list, string or number alone is valid JSON but no configuration.
    if (!config.is_object())
        return {std::nullopt, "configuration is not a JSON object"};
    return {std::move(config), {}};
}

QString encodeConfigText(const Json& config)
{
    // dump() without arguments adds no whitespace, and throws if a string is not valid UTF-8.
    return encodeBase64(config.dump());
}

} // namespace quorval
