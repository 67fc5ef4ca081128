/*
 * Turns values, method calls and responses into bytes and back. A Writer appends a tag byte and
 * then the payload, recursing through lists and maps; a Reader walks the same layout, checks
 * bounds before it reads and keeps the first error, which the public decoders return as a failure,
 * as they do for leftover bytes. A call is two values in a row. A response starts with an envelope
 * byte, 0 for success or 1 for error, while an empty message means not implemented.
 */
#include "codec/standard_codec.h"

#include <cstring>
#include <limits>

namespace engine {

namespace {

// These numbers are the wire format, shared by Writer and Reader, so changing one breaks messages
// from peers that use the old value. Numbers not listed, such as 5, are refused when decoding.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
};

// Appends to a buffer the caller owns, which must outlive the writer. Alignment counts from the
// start of that buffer, so everything in one message has to go through the same buffer.
class Writer {
public:
    explicit Writer(EncodableBytes& out)
        : out_(out)
    {
    }

    void byte(std::uint8_t b) { out_.push_back(b); }

    // Shifting gives the low byte first whatever the host's byte order: the 16-bit value 300
    // (0x012C) is written as 2C 01.
    template <typename T> void little(T v)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    }

    void size(std::size_t n)
    {
        // 254 and 255 are kept as markers for the longer forms, so one byte holds at most 253. A
        // size of 254 becomes FE FE 00, and 65536 becomes FF 00 00 01 00.
        if (n < 254) {
            byte(static_cast<std::uint8_t>(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            little(static_cast<std::uint16_t>(n));
        } else {
            byte(255);
            little(static_cast<std::uint32_t>(n));
        }
    }

    void alignTo(std::size_t alignment)
    {
        while (out_.size() % alignment != 0)
            out_.push_back(0);
    }

    void raw(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }

    void value(const EncodableValue& v)
    {
        // The held type picks the write() overload; the list and map overloads call back here for
        // their elements.
        std::visit([this](const auto& x) { write(x); }, v.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool b) { byte(b ? kTrue : kFalse); }
    void write(std::int32_t i)
    {
        byte(kInt32);
        little(static_cast<std::uint32_t>(i));
    }
    void write(std::int64_t i)
    {
        byte(kInt64);
        little(static_cast<std::uint64_t>(i));
    }
    void write(double d)
    {
        byte(kFloat64);
        // The padding goes between tag and number. A lone double has its tag at offset 0, zeros at
        // 1 to 7 and its bits from 8; behind an envelope byte the tag is at 1 and only six zeros
        // follow.
        alignTo(8);
        std::uint64_t bits = 0;
        // Copying the bit pattern keeps every double exact, including negative zero, and gives
        // little() an integer it can shift.
        std::memcpy(&bits, &d, sizeof bits);
        little(bits);
    }
    void write(const std::string& s)
    {
        byte(kString);
        // The length is in bytes, not characters.
        size(s.size());
        raw(s.data(), s.size());
    }
    void write(const EncodableBytes& b)
    {
        byte(kBytes);
        size(b.size());
        raw(b.data(), b.size());
    }
    void write(const EncodableList& list)
    {
        byte(kList);
        size(list.size());
        for (const auto& item : list)
            value(item);
    }
    void write(const EncodableMap& map)
    {
        byte(kMap);
        // Counts pairs, so twice as many values follow.
        size(map.size());
        for (const auto& [key, item] : map) {
            value(key);
            value(item);
        }
    }

    EncodableBytes& out_;
};

// A declared count may still be far more than the elements that follow:
// each nested container may claim nearly all remaining bytes, so reserving
// the full count at every level costs about depth x message size. Beyond a
// small head start, storage grows only as elements are actually decoded.
constexpr std::size_t kMaxReserve = 1024;

std::size_t reservable(std::size_t count)
{
    // A count of 10 reserves 10 and a count of 5000 reserves 1024; the rest is left to normal
    // growth.
    return count < kMaxReserve ? count : kMaxReserve;
}

// Reads from a view, so the bytes must outlive the reader. A read that returns false has recorded
// an error, and the caller must stop there. pos_ advances only after a bounds check and never
// passes the end, so remaining() cannot wrap below zero.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in)
        : in_(in)
    {
    }

    bool atEnd() const { return pos_ == in_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }
    const std::string& error() const { return error_; }
    // An empty text means no error, so whatever is passed to fail() must not be empty.
    bool failed() const { return !error_.empty(); }

    bool byte(std::uint8_t& out)
    {
        if (!need(1))
            return false;
        out = in_[pos_++];
        return true;
    }

    template <typename T> bool little(T& out)
    {
        // One check covers all the bytes the loop reads, and on failure the position stays where
        // it was.
        if (!need(sizeof(T)))
            return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::uint64_t>(in_[pos_ + i]) << (8 * i);
        pos_ += sizeof(T);
        out = static_cast<T>(v);
        return true;
    }

    bool size(std::size_t& out)
    {
        std::uint8_t first = 0;
        if (!byte(first))
            return false;
        // Mirrors Writer::size(). A longer form than needed is accepted too: FE 05 00 reads as 5,
        // just like 05.
        if (first < 254) {
            out = first;
        } else if (first == 254) {
            std::uint16_t n = 0;
            if (!little(n))
                return false;
            out = n;
        } else {
            std::uint32_t n = 0;
            if (!little(n))
                return false;
            out = n;
        }
        return true;
    }

    bool value(EncodableValue& out, int depth)
    {
        // The outermost value has depth 0 and each list or map adds one. The limit bounds the
        // recursion, so a deeply nested message gives an error instead of exhausting the stack.
        if (depth > StandardMessageCodec::kMaxDepth)
            return fail("nesting deeper than " + std::to_string(StandardMessageCodec::kMaxDepth) + " levels");
        // Taken before the tag is read, so that the error for an unknown tag names the tag's own
        // offset.
        const std::size_t tagAt = pos_;
        std::uint8_t tag = 0;
        if (!byte(tag))
            return false;
        switch (tag) {
        case kNull:
            out = EncodableValue();
            return true;
        case kTrue:
            out = EncodableValue(true);
            return true;
        case kFalse:
            out = EncodableValue(false);
            return true;
        case kInt32: {
            std::uint32_t v = 0;
            if (!little(v))
                return false;
            // Restores the sign: FF FF FF FF reads as -1.
            out = EncodableValue(static_cast<std::int32_t>(v));
            return true;
        }
        case kInt64: {
            std::uint64_t v = 0;
            if (!little(v))
                return false;
            out = EncodableValue(static_cast<std::int64_t>(v));
            return true;
        }
        case kFloat64: {
            // Skips what alignTo() wrote: at position 1 the padding is 7, at 2 it is 6. The outer
            // remainder turns 8 into 0 when the position is already aligned. The skipped bytes are
            // not looked at.
            const std::size_t padding = (8 - pos_ % 8) % 8;
            if (!need(padding))
                return false;
            pos_ += padding;
            std::uint64_t bits = 0;
            if (!little(bits))
                return false;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            out = EncodableValue(d);
            return true;
        }
        case kString: {
            std::size_t n = 0;
            // Both checks come before the string is built, because its constructor reads n bytes
            // straight from the input.
            if (!size(n) || !sized(n))
                return false;
            out = EncodableValue(std::string(reinterpret_cast<const char*>(in_.data() + pos_), n));
            pos_ += n;
            return true;
        }
        case kBytes: {
            std::size_t n = 0;
            if (!size(n) || !sized(n))
                return false;
            out = EncodableValue(EncodableBytes(in_.begin() + pos_, in_.begin() + pos_ + n));
            pos_ += n;
            return true;
        }
        case kList: {
            std::size_t n = 0;
            // Every element takes at least one byte, so a count beyond the
            // remaining bytes is a lie and must not size an allocation.
            if (!size(n) || !sized(n))
                return false;
            EncodableList list;
            list.reserve(reservable(n));
            for (std::size_t i = 0; i < n; ++i) {
                EncodableValue item;
                // A failed element abandons the whole list; `out` is assigned only after the last
                // one has been read.
                if (!value(item, depth + 1))
                    return false;
                list.push_back(std::move(item));
            }
            out = EncodableValue(std::move(list));
            return true;
        }
        case kMap: {
            std::size_t n = 0;
            // An entry needs at least two bytes, one for the key and one for the value, so 7
            // remaining bytes allow 3 entries at most. Dividing the remainder avoids the overflow
            // that doubling n could cause. failed() tells an unreadable size, whose error is
            // already recorded, from a count that is too large.
            if (!size(n) || n > remaining() / 2)
                return failed() ? false
                                : fail("map of " + std::to_string(n) + " entries beyond the end of the message");
            EncodableMap map;
            map.reserve(reservable(n));
            for (std::size_t i = 0; i < n; ++i) {
                EncodableValue key;
                EncodableValue item;
                if (!value(key, depth + 1) || !value(item, depth + 1))
                    return false;
                map.append(std::move(key), std::move(item));
            }
            out = EncodableValue(std::move(map));
            return true;
        }
        default:
            return fail("unknown type tag " + std::to_string(tag) + " at offset " + std::to_string(tagAt));
        }
    }

    bool fail(std::string why)
    {
        // The first error is the one nearest the cause, so later ones don't replace it. The
        // constant false lets callers fail and return in one statement.
        if (error_.empty())
            error_ = std::move(why);
        return false;
    }

private:
    bool need(std::size_t n)
    {
        if (n > remaining())
            return fail("truncated message: " + std::to_string(n) + " bytes needed at offset " + std::to_string(pos_)
                + ", " + std::to_string(remaining()) + " left");
        return true;
    }

    // Same test as need(), but worded for a size the message itself declares. For a list, n counts
    // elements, each at least one byte long.
    bool sized(std::size_t n)
    {
        if (n > remaining())
            return fail(
                "size " + std::to_string(n) + " at offset " + std::to_string(pos_) + " beyond the end of the message");
        return true;
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::string error_;
};

template <typename T> Decoded<T> trailing(const Reader& reader)
{
    return Decoded<T>::failure(
        std::to_string(reader.remaining()) + " trailing bytes after offset " + std::to_string(reader.position()));
}

} // namespace

EncodableBytes StandardMessageCodec::encode(const EncodableValue& value)
{
    EncodableBytes out;
    Writer(out).value(value);
    return out;
}

Decoded<EncodableValue> StandardMessageCodec::decode(std::span<const std::uint8_t> bytes)
{
    Reader reader(bytes);
    EncodableValue value;
    if (!reader.value(value, 0))
        return Decoded<EncodableValue>::failure(reader.error());
    // A complete value followed by more bytes is refused rather than cut short.
    if (!reader.atEnd())
        return trailing<EncodableValue>(reader);
    return {std::move(value), {}};
}

MethodResponse MethodResponse::success(EncodableValue v)
{
    MethodResponse r;
    r.kind = Kind::success;
    r.value = std::move(v);
    return r;
}

MethodResponse MethodResponse::error(std::string code, std::optional<std::string> message, EncodableValue details)
{
    MethodResponse r;
    r.kind = Kind::error;
    r.code = std::move(code);
    r.message = std::move(message);
    r.details = std::move(details);
    return r;
}

MethodResponse MethodResponse::notImplemented()
{
    return {};
}

EncodableBytes StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    EncodableBytes out;
    Writer writer(out);
    writer.value(EncodableValue(call.method));
    // Both values share one writer, so padding in the arguments depends on the name's length. For
    // "ab" the name takes 4 bytes; a double argument then has its tag at 4, padding at 5 to 7 and
    // its bits from 8.
    writer.value(call.arguments);
    return out;
}

Decoded<MethodCall> StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes)
{
    Reader reader(bytes);
    EncodableValue name;
    if (!reader.value(name, 0))
        return Decoded<MethodCall>::failure(reader.error());
    const auto* method = name.getIf<std::string>();
    if (!method)
        return Decoded<MethodCall>::failure("method name is not a string");
    MethodCall call {*method, {}};
    // The arguments are required: a call without any carries a null value, and a message that ends
    // after the name fails as truncated.
    if (!reader.value(call.arguments, 0))
        return Decoded<MethodCall>::failure(reader.error());
    if (!reader.atEnd())
        return trailing<MethodCall>(reader);
    return {std::move(call), {}};
}

EncodableBytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value)
{
    EncodableBytes out;
    Writer writer(out);
    // Written through the same writer as the value, so it counts towards alignment; the decoder
    // likewise reads both with one reader.
    writer.byte(0);
    writer.value(value);
    return out;
}

EncodableBytes StandardMethodCodec::encodeErrorEnvelope(
    const std::string& code, const std::optional<std::string>& message, const EncodableValue& details)
{
    EncodableBytes out;
    Writer writer(out);
    writer.byte(1);
    writer.value(EncodableValue(code));
    // A missing message is written as null to keep three values in fixed order. An empty string
    // stays a string, so the receiver can tell the two apart.
    writer.value(message ? EncodableValue(*message) : EncodableValue());
    writer.value(details);
    return out;
}

EncodableBytes StandardMethodCodec::encodeResponse(const MethodResponse& response)
{
    switch (response.kind) {
    case MethodResponse::Kind::success:
        return encodeSuccessEnvelope(response.value);
    case MethodResponse::Kind::error:
        return encodeErrorEnvelope(response.code, response.message, response.details);
    case MethodResponse::Kind::notImplemented:
        // Falls through to the empty message, which decodeResponse() turns back into the same
        // kind.
        break;
    }
    return {};
}

Decoded<MethodResponse> StandardMethodCodec::decodeResponse(std::span<const std::uint8_t> bytes)
{
    // Must come first: an empty message is a valid answer, not a truncated one. It also means that
    // reading the envelope byte below cannot fail, so that result is not checked.
    if (bytes.empty())
        return {MethodResponse::notImplemented(), {}};
    Reader reader(bytes);
    std::uint8_t envelope = 0;
    reader.byte(envelope);
    if (envelope == 0) {
        EncodableValue value;
        if (!reader.value(value, 0))
            return Decoded<MethodResponse>::failure(reader.error());
        if (!reader.atEnd())
            return trailing<MethodResponse>(reader);
        return {MethodResponse::success(std::move(value)), {}};
    }
    if (envelope != 1)
        return Decoded<MethodResponse>::failure("unknown envelope " + std::to_string(envelope));
    EncodableValue code;
    EncodableValue message;
    EncodableValue details;
    // Evaluation stops at the first failure, so the values are read in the order they were written
    // and the error belongs to the one that broke.
    if (!reader.value(code, 0) || !reader.value(message, 0) || !reader.value(details, 0))
        return Decoded<MethodResponse>::failure(reader.error());
    const auto* codeText = code.getIf<std::string>();
    if (!codeText)
        return Decoded<MethodResponse>::failure("error code is not a string");
    std::optional<std::string> messageText;
    // Null leaves messageText unset; a type other than string or null is an error.
    if (const auto* m = message.getIf<std::string>())
        messageText = *m;
    else if (!message.isNull())
        return Decoded<MethodResponse>::failure("error message is neither a string nor null");
    if (!reader.atEnd())
        return trailing<MethodResponse>(reader);
    return {MethodResponse::error(*codeText, std::move(messageText), std::move(details)), {}};
}

} // namespace engine
