// Feeds arbitrary bytes to every decoder entry point. Anything accepted must
// survive encode and decode unchanged; sanitizers catch the rest.

#include "codec/standard_codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>

using namespace engine;

namespace {

// Like ==, but doubles compare by bit pattern: NaN must round-trip as well,
// and NaN != NaN would report it as a mismatch.
bool same(const EncodableValue& a, const EncodableValue& b);

bool same(const EncodableList& a, const EncodableList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i]))
            return false;
    }
    return true;
}

// Entries are paired by position, not looked up by key, so the same entries in another order would
// not match. The size check comes first because the loop tests only i against its end.
bool same(const EncodableMap& a, const EncodableMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (!same(i->first, j->first) || !same(i->second, j->second))
            return false;
    }
    return true;
}

bool same(const EncodableValue& a, const EncodableValue& b)
{
    // Must come before the visit: std::get<T> on `b` throws when the two hold different
    // alternatives.
    if (a.index() != b.index())
        return false;
    // Comparing bits is also stricter than ==: 0.0 and -0.0 count as different, so a lost sign is
    // caught. Lists and maps go back through same, which gives the doubles nested in them the same
    // treatment.
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b.variant());
            if constexpr (std::is_same_v<T, double>)
                return std::memcmp(&left, &right, sizeof left) == 0;
            else if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, EncodableMap>)
                return same(left, right);
            else
                return left == right;
        },
        a.variant());
}

// Unlike assert, this still works in builds with NDEBUG; libFuzzer reports the abort as a crash
// and keeps the input that led to it.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The codec's own output must always decode.
template <typename T> const T& accepted(const Decoded<T>& decoded)
{
    // The returned reference points into `decoded`, so callers keep the decoded result in a local
    // for as long as they use the value.
    check(decoded.value.has_value() && decoded.error.empty());
    return *decoded.value;
}

void roundTripValue(std::span<const std::uint8_t> bytes)
{
    const auto decoded = StandardMessageCodec::decode(bytes);
    if (!decoded) {
        // Refusing input is fine, but only with an error text; a refusal that gives no reason
        // stops the run.
        check(!decoded.error.empty());
        return;
    }
    const EncodableBytes encoded = StandardMessageCodec::encode(*decoded.value);
    const auto redecoded = StandardMessageCodec::decode(encoded);
    const EncodableValue& again = accepted(redecoded);
    check(same(again, *decoded.value));
    // Compares the codec's two encodings with each other, not with the input. The input may spell
    // a value differently from the encoder, but encoding the same value twice must give the same
    // bytes.
    check(StandardMessageCodec::encode(again) == encoded);
}

void roundTripCall(std::span<const std::uint8_t> bytes)
{
    const auto decoded = StandardMethodCodec::decodeMethodCall(bytes);
    if (!decoded) {
        check(!decoded.error.empty());
        return;
    }
    const EncodableBytes encoded = StandardMethodCodec::encodeMethodCall(*decoded.value);
    const auto redecoded = StandardMethodCodec::decodeMethodCall(encoded);
    const MethodCall& again = accepted(redecoded);
    // The method name and the arguments are compared, but not the bytes, so this doesn't require a
    // second encoding to match the first.
    check(again.method == decoded.value->method && same(again.arguments, decoded.value->arguments));
}

void roundTripResponse(std::span<const std::uint8_t> bytes)
{
    const auto decoded = StandardMethodCodec::decodeResponse(bytes);
    if (!decoded) {
        check(!decoded.error.empty());
        return;
    }
    const MethodResponse& first = *decoded.value;
    const EncodableBytes encoded = StandardMethodCodec::encodeResponse(first);
    const auto redecoded = StandardMethodCodec::decodeResponse(encoded);
    const MethodResponse& again = accepted(redecoded);
    // Every field is compared whatever the kind, so a field that a kind has no use for must also
    // come back as it was first decoded.
    check(again.kind == first.kind && same(again.value, first.value) && again.code == first.code
        && again.message == first.message && same(again.details, first.details));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    // Each decoder gets the same bytes, and a refusal by one only returns from its own check, so
    // the others still run.
    roundTripValue(bytes);
    roundTripCall(bytes);
    roundTripResponse(bytes);
    return 0;
}
