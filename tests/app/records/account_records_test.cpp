// The account, device, server, product, membership and order records, their
// edge cases, and the round trip of those that are written back.

#include "api/records/account_requests.h"
#include "api/records/app_exception.h"
#include "api/records/device.h"
#include "api/records/membership.h"
#include "api/records/order.h"
#include "api/records/product.h"
#include "api/records/rating.h"
#include "api/records/server.h"
#include "api/records/user.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorval {
namespace {

using namespace testing_records;

// Pins how account records are read from backend maps and written back. One table sends maps
// through fromJson and toJson twice, checking the key order, the extra keys kept at the end and
// that a second trip changes nothing. The tests after it fix the defaults for absent keys, which
// odd values are tolerated and which are refused with RecordTypeError or RecordFormatError.
// Default dates are compared with fixedNow(), so the expected values do not depend on when the
// tests run. The request bodies at the end are built in code and compared with the JSON they
// write.
class AccountRecords : public RecordTest { };

// Collects the top-level keys in iteration order. The comparisons rely on Json iterating in
// insertion order: a map sorted by key would put "address" before "id" in a written device.
std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (const auto& item : map.items())
        keys.push_back(item.key());
    return keys;
}

// A full backend map of every written record, with keys the record does not
// read: they are written back after the record's own keys, in their order.
struct RoundTrip {
    // Printed with a failed expectation, since the cases share one loop and the line alone does
    // not tell which record broke.
    const char* name;
    const char* backendMap;
    // Type-erased, so that records with no common base fit in one table.
    std::function<Json(const Json&)> readAndWrite;
    // The complete expected key list, the kept ones included at its end; a key missing from the
    // output or added to it fails the case.
    std::vector<std::string> keys;
    // How many of the last keys are the backend's others, kept as sent.
    std::size_t kept;
};

// Works for a type with a static fromJson whose result has a toJson. The lambda captures nothing,
// so the returned function can be copied and outlive this call.
template <typename Record> std::function<Json(const Json&)> via()
{
    return [](const Json& map) { return Record::fromJson(map).toJson(); };
}

TEST_F(AccountRecords, WrittenMapsKeepTheirKeysInOrderAndReadBackUnchanged)
{
    // The source maps are deliberately uneven. Device sends three of its own keys yet expects nine
    // written, because the absent ones are filled with defaults. Membership sends a created_at
    // that it does not read, so that key lands after "usage" as a kept one, while in the other
    // dated records created_at is the record's own.
    const RoundTrip cases[] = {
        {"User",
            R"({"id": 5, "email": "a@b.c", "username": "ann", "code": "X1", "status": "guest", "role": "admin", "extra": 1,
                "device": {"id": "d1", "name": "PC", "serial": "s", "system": "win", "status": "ok",
                           "address": "1.2.3.4", "user_id": "5", "created_at": "2025-01-02T03:04:05Z",
                           "updated_at": "2025-01-02T03:04:05"},
                "created_at": "2025-01-02T03:04:05.5", "updated_at": "2025-01-02T03:04:05.000001Z"})",
            via<User>(),
            {"id", "email", "username", "code", "status", "device", "created_at", "updated_at", "role", "extra"}, 2},
        {"Device", R"({"id": "d1", "name": "PC", "created_at": "2025-01-02T03:04:05", "extra": true})", via<Device>(),
            {"id", "name", "serial", "system", "status", "address", "user_id", "created_at", "updated_at", "extra"}, 1},
        {"DeviceItem", R"({"id": 9, "user_id": 5, "uuid": "u-9", "name": "PC", "created_at": "2025-01-02T03:04:05"})",
            via<DeviceItem>(), {"id", "user_id", "name", "serial", "system", "created_at", "updated_at", "uuid"}, 1},
        {"Server", R"({"id": 7, "zone": "jp", "premium": true, "load": 0.5, "created_at": "2025-01-02T03:04:05"})",
            via<Server>(),
            {"id", "zone", "addr", "city", "country", "status", "premium", "created_at", "updated_at", "load"}, 1},
        {"Product",
            R"({"id": "p", "name": "Year", "price": 4999, "original_price": 5999, "apple_sku": "sku.year",
                "badge": null, "period": 365, "created_at": "2025-01-02T03:04:05Z"})",
            via<Product>(),
            {"id", "name", "price", "original_price", "apple_sku", "period", "status", "created_at", "updated_at",
                "badge"},
            1},
        {"Membership",
            R"({"id": "m", "status": "active", "expired_at": "2025-07-01T00:00:00Z", "created_at": "2025-01-01",
                "paid": true,
                "usage": {"month_bytes": 10, "cap_bytes": 20, "show_warning": true, "over_quota": false,
                          "allowed_countries": ["jp", "us"], "resets_at": "2025-07-01", "extra": 0}})",
            via<Membership>(), {"id", "status", "expired_at", "updated_at", "paid", "usage", "created_at"}, 1},
        {"Order",
            R"({"id": "o", "product_id": "p", "product_name": "Year", "price": 4999, "amount": 2,
                "status": "completed", "payment_methods": ["card"], "pk": "pk_test",
                "created_at": "2025-01-02T03:04:05", "updated_at": "2025-01-02T03:04:06Z"})",
            via<Order>(),
            {"id", "product_id", "amount", "status", "payment_methods", "pk", "created_at", "updated_at",
                "product_name", "price"},
            2},
        {"AuthResult", R"({"id": 3, "token": "t", "expires_in": 3600})", via<AuthResult>(),
            {"id", "token", "expires_in"}, 1},
        {"Rating", R"({"stars": 5, "comment": "fast", "created_at": "2025-01-02T03:04:05"})", via<Rating>(),
            {"stars", "created_at", "comment"}, 1},
    };
    for (const auto& c : cases) {
        const Json source = Json::parse(c.backendMap);
        // The first trip normalises: defaults are filled in and dates rewritten, so this result
        // may differ from the source in its own keys.
        const Json written = c.readAndWrite(source);
        EXPECT_EQ(keysOf(written), c.keys) << c.name;
        // Walks the tail of the list. User has 10 keys and keeps 2, so i runs over 8 and 9, "role"
        // and "extra". The kept count must not exceed the number of keys, or the unsigned
        // subtraction wraps. A lost key reads as null through value(), which would equal Product's
        // null "badge"; the key list check above is what catches that.
        for (std::size_t i = c.keys.size() - c.kept; i < c.keys.size(); ++i)
            EXPECT_EQ(written.value(c.keys[i], Json()), source.at(c.keys[i])) << c.name << ": " << c.keys[i];
        // Compares the second trip with the first, not with the source: "2025-01-02T03:04:05"
        // gains a fraction when first written, and from then on the text must stay the same.
        EXPECT_EQ(c.readAndWrite(written), written) << c.name << ": " << written.dump();
    }
}

// The top-level table checks just the key "usage", so the keys inside it need a test of their own.
TEST_F(AccountRecords, TheMembershipUsageKeepsItsOtherEntries)
{
    // One known entry and one unknown one: the five other known entries must appear with defaults,
    // and "extra" must follow them although the source has just two entries.
    const Json written = Membership::fromJson(Json::parse(R"({"usage": {"cap_bytes": 20, "extra": 0}})")).toJson();
    EXPECT_EQ(keysOf(written.at("usage")),
        (std::vector<std::string> {
            "month_bytes", "cap_bytes", "show_warning", "over_quota", "allowed_countries", "resets_at", "extra"}));
    EXPECT_EQ(written.at("usage").at("extra"), 0);
}

TEST_F(AccountRecords, IdsAreIntegersOnServersButAnyValueOnProducts)
{
    // The text "7" is not converted to a number, even though it holds one.
    EXPECT_THROW(Server::fromJson(Json {{"id", "7"}}), RecordTypeError);
    // A product id is held as text, so the integer 7 becomes "7" instead of being refused.
    EXPECT_EQ(Product::fromJson(Json {{"id", 7}}).id, "7");
}

TEST_F(AccountRecords, RecordsMustBeMaps)
{
    EXPECT_THROW(User::fromJson(Json::array()), RecordTypeError);
    // Json("o") is a JSON string value, not parsed text, so this covers a scalar where the line
    // above covers a list.
    EXPECT_THROW(Order::fromJson(Json("o")), RecordTypeError);
}

TEST_F(AccountRecords, UserDeviceMustBeAMapAndOptionalTextsAreLeftOut)
{
    // A device that is present must be a map; an absent one is accepted, as the empty map below
    // shows.
    EXPECT_THROW(User::fromJson(Json {{"device", "PC"}}), RecordTypeError);
    const User user = User::fromJson(Json::object());
    EXPECT_EQ(user.status, "active");
    // The false flag marks a local time: a user without dates gets the current time in local form,
    // unlike a ticket, whose default is in UTC.
    EXPECT_EQ(user.createdAt, (DateTime {fixedNow(), false}));
    // The id and email are written even when empty, while username, code and device are dropped
    // when absent. Both dates appear because they were defaulted on reading.
    EXPECT_EQ(keysOf(user.toJson()), (std::vector<std::string> {"id", "email", "status", "created_at", "updated_at"}));
    EXPECT_THROW(User::fromJson(Json {{"email", 5}}), RecordTypeError);
    // An empty text has the right kind but is no date, hence the format error where a number in
    // place of the email gives a type error.
    EXPECT_THROW(User::fromJson(Json {{"created_at", ""}}), RecordFormatError);
}

TEST_F(AccountRecords, PlainDatesComeBackInTheFormTheyCame)
{
    const Json written = Device::fromJson(
        Json::parse(R"({"created_at": "2025-01-02T03:04:05", "updated_at": "2025-01-02T03:04:05+02:00"})"))
                             .toJson();
    // Text without a zone is written without one, so the reader's local interpretation survives
    // the trip; just the three-digit fraction is added.
    EXPECT_EQ(written["created_at"], "2025-01-02T03:04:05.000");
    // An offset is not preserved. The instant is moved to UTC, 03:04:05 minus 2 hours giving
    // 01:04:05, and marked with Z.
    EXPECT_EQ(written["updated_at"], "2025-01-02T01:04:05.000Z");
}

TEST_F(AccountRecords, AnEmptyMembershipIsInactiveAndExpiredAtTheEpoch)
{
    const Membership membership = Membership::fromJson(Json::object());
    EXPECT_EQ(membership.status, "inactive");
    EXPECT_EQ(membership.id, "");
    EXPECT_EQ(membership.expiredAt, "");
    EXPECT_EQ(membership.updatedAt, "");
    EXPECT_FALSE(membership.paid);
    EXPECT_EQ(membership.usage, MembershipUsage {});
    // With no expiry text the date falls back to the epoch, so a membership without one compares
    // as long expired, not as open-ended.
    EXPECT_EQ(membership.expiresAt(), DateTime::epoch());
    // Comparing the dump fixes the key order and the kinds as well as the values: the empty texts,
    // the zeros and the whole usage map are written, not left out.
    EXPECT_EQ(membership.toJson().dump(),
        R"({"id":"","status":"inactive","expired_at":"","updated_at":"","paid":false,)"
        R"("usage":{"month_bytes":0,"cap_bytes":0,"show_warning":false,"over_quota":false,)"
        R"("allowed_countries":[],"resets_at":""}})");
}

TEST_F(AccountRecords, MembershipUsageOfAnotherKindCountsAsAbsent)
{
    // A usage that is a list is ignored instead of refused, so the rest of the membership can
    // still be read.
    EXPECT_EQ(Membership::fromJson(Json::parse(R"({"usage": [1, 2]})")).usage, MembershipUsage {});
    const auto usage = Membership::fromJson(
        Json::parse(R"({"usage": {"month_bytes": 1.9, "allowed_countries": "jp", "resets_at": 5}})"))
                           .usage;
    // Fractions are cut, not rounded: 1.9 becomes 1.
    EXPECT_EQ(usage.monthBytes, 1);
    // A lone "jp" is not taken as a list of one country.
    EXPECT_TRUE(usage.allowedCountries.empty());
    EXPECT_EQ(usage.resetsAt, "5");
    // Inside a real list, entries are turned into text, so 81 is kept as "81" and not dropped.
    EXPECT_EQ(
        Membership::fromJson(Json::parse(R"({"usage": {"allowed_countries": ["jp", 81]}})")).usage.allowedCountries,
        (std::vector<std::string> {"jp", "81"}));
    // The flags are the strict part of usage: a text in place of a boolean fails the whole
    // membership.
    EXPECT_THROW(Membership::fromJson(Json::parse(R"({"usage": {"over_quota": "yes"}})")), RecordTypeError);
}

TEST_F(AccountRecords, MembershipExpiryReadsZonelessTextAsUtc)
{
    // Sets the text directly, without fromJson, because expiresAt() parses the stored expiredAt
    // when asked.
    Membership membership;
    membership.expiredAt = "2025-07-01T00:00:00";
    EXPECT_EQ(membership.expiresAt(), (DateTime {utcTime(2025, 7, 1, 0, 0, 0), true}));
    // An expiry that cannot be read counts as long past instead of failing
    // the screen that asks.
    membership.expiredAt = "2025-07-01T00:00:00+02:00";
    // The offset form is a real date, 22:00 UTC on 30 June, but it is not converted here; it takes
    // the same fallback as an empty text.
    EXPECT_EQ(membership.expiresAt(), DateTime::epoch());
}

TEST_F(AccountRecords, OrderDefaultsOptionalDatesAndAmountKind)
{
    const Order order = Order::fromJson(Json::object());
    EXPECT_EQ(order.amount, 1);
    EXPECT_EQ(order.status, "pending");
    // Orders do not default their dates to now as users do: absent dates are left out of the map,
    // and so is an absent pk.
    EXPECT_EQ(
        keysOf(order.toJson()), (std::vector<std::string> {"id", "product_id", "amount", "status", "payment_methods"}));
    // The amount must be whole. 2.5 is refused, not cut to 2 as a device limit would be.
    EXPECT_THROW(Order::fromJson(Json {{"amount", 2.5}}), RecordTypeError);

    const Order dated = Order::fromJson(Json::parse(
        R"({"created_at": "2025-01-02T03:04:05", "updated_at": "2025-01-02T03:04:05+02:00", "payment_methods": "card"})"));
    // Order dates without a zone are read as UTC, where device and user dates of the same form are
    // read as local time.
    EXPECT_EQ(dated.createdAt, (DateTime {utcTime(2025, 1, 2, 3, 4, 5), true}));
    // An offset makes the date absent instead of raising an error, so one odd date does not lose
    // the order.
    EXPECT_EQ(dated.updatedAt, std::nullopt);
    EXPECT_TRUE(dated.paymentMethods.empty());
    Order logged;
    logged.id = "o1";
    logged.productId = "p";
    logged.amount = 3;
    // Given a recognisable value so that the exact comparison below fails if toString() ever
    // prints the key into a log line.
    logged.pk = "pk_secret";
    EXPECT_EQ(logged.toString(), "Order(id: o1, productId: p, amount: 3, status: pending)");
}

TEST_F(AccountRecords, ProductWritesNullOriginalPriceAndLeavesOutAnEmptySku)
{
    const Json written
        = Product::fromJson(Json::parse(R"({"apple_sku": "", "period": 30, "original_price": null})")).toJson();
    EXPECT_FALSE(written.contains("apple_sku"));
    // Stops the test here if the key is missing: written is const, and operator[] on a const map
    // requires the key to exist.
    ASSERT_TRUE(written.contains("original_price"));
    EXPECT_TRUE(written["original_price"].is_null());
    // The period is held as a real number, so the integer 30 is written as "30.0".
    EXPECT_EQ(written["period"].dump(), "30.0");
    // The original price is lenient and cut to 1999, while the price itself, in the next check,
    // refuses a fraction.
    EXPECT_EQ(Product::fromJson(Json {{"original_price", 1999.9}}).originalPrice, 1999);
    EXPECT_THROW(Product::fromJson(Json {{"price", 9.99}}), RecordTypeError);
}

struct PageCase {
    const char* value;
    std::size_t count;
    // Empty when the page has no usable limit, which differs from a limit of zero devices.
    std::optional<std::int64_t> limit;
};

TEST_F(AccountRecords, DevicesPageReadsEveryShape)
{
    // Numeric text and fractions are accepted as limits, "3" giving 3 and 2.9 giving 2. Zero,
    // negatives, booleans and other text leave the limit unset. A bare list is read as the devices
    // themselves, and a scalar or null answer gives an empty page.
    const PageCase cases[] = {
        {R"({"devices": [], "device_limit": "3"})", 0, 3},
        {R"({"devices": [], "device_limit": 0})", 0, std::nullopt},
        {R"({"devices": [{}], "device_limit": 2.9, "total": 1})", 1, 2},
        {R"({"device_limit": "many"})", 0, std::nullopt},
        {R"({"device_limit": -4})", 0, std::nullopt},
        {R"({"device_limit": true})", 0, std::nullopt},
        {R"([{"id": 1}, {"id": 2}])", 2, std::nullopt},
        {R"("devices")", 0, std::nullopt},
        {R"(null)", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const DevicesPage page = DevicesPage::fromJson(Json::parse(c.value));
        EXPECT_EQ(page.devices.size(), c.count) << c.value;
        EXPECT_EQ(page.deviceLimit, c.limit) << c.value;
    }
    // Leniency ends inside a recognised shape: a devices entry that is not a list, a device that
    // is not a map or a total sent as text is refused.
    for (const char* bad : {R"({"devices": {}})", R"({"devices": [1]})", R"([1])", R"({"total": "1"})"})
        EXPECT_THROW(DevicesPage::fromJson(Json::parse(bad)), RecordTypeError) << bad;
}

TEST_F(AccountRecords, ProductsPageReadsEveryShape)
{
    // When both lists are sent, "products" wins and "data" is not merged in, so the second case
    // yields "a" without "b". A scalar answer reads as an empty page.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"([{"id": "a"}, {"id": "b"}])", {"a", "b"}},
        {R"({"products": [{"id": "a"}], "data": [{"id": "b"}]})", {"a"}},
        {R"({"data": [{"id": "b"}], "total": 1})", {"b"}},
        {R"({})", {}},
        {R"(5)", {}},
    };
    for (const auto& [value, ids] : cases) {
        std::vector<std::string> got;
        for (const Product& product : ProductsPage::fromJson(Json::parse(value)).products)
            got.push_back(product.id);
        EXPECT_EQ(got, ids) << value;
    }
    for (const char* bad : {R"({"products": "a"})", R"([1])", R"({"total": 1.5})"})
        EXPECT_THROW(ProductsPage::fromJson(Json::parse(bad)), RecordTypeError) << bad;
}

TEST_F(AccountRecords, RatingDatesMustBeStrings)
{
    EXPECT_THROW(Rating::fromJson(Json {{"created_at", 5}}), RecordTypeError);
    // Within the right kind, reading is lenient: 4.0 counts as the whole number 4, and an empty or
    // unreadable date becomes absent.
    const Rating rating = Rating::fromJson(Json::parse(R"({"stars": 4.0, "created_at": "", "updated_at": "x"})"));
    EXPECT_EQ(rating.stars, 4);
    EXPECT_EQ(rating.createdAt, std::nullopt);
    EXPECT_EQ(rating.updatedAt, std::nullopt);
    // An empty rating writes no keys, stars included.
    EXPECT_EQ(Rating {}.toJson(), Json::object());
}

TEST_F(AccountRecords, AuthTokenMustBeAString)
{
    EXPECT_THROW(AuthResult::fromJson(Json {{"token", 5}}), RecordTypeError);
    // A missing token is accepted and left at its default; the refusal above is for a wrong kind.
    EXPECT_EQ(AuthResult::fromJson(Json::object()), AuthResult {});
}

TEST(AccountBodies, OptionalKeysAreLeftOutNotNulled)
{
    // The identity has no serial. It becomes an empty text that the bodies below still write.
    const DeviceFields device = DeviceFields::fromIdentity(Json {{"name", "PC"}, {"system", "win"}});
    EXPECT_EQ(device, (DeviceFields {"PC", "", "win"}));

    LoginRequest login;
    login.username = "ann";
    login.password = "pw";
    login.device = device;
    // The device fields are written flat beside the credentials, not nested under a device key.
    EXPECT_EQ(login.toJson().dump(), R"({"username":"ann","password":"pw","name":"PC","serial":"","system":"win"})");

    PasswordResetRequest reset;
    reset.device = device;
    EXPECT_EQ(reset.toJson().dump(), R"({"email":"","password":"","name":"PC","serial":"","system":"win"})");

    RegisterRequest guest;
    guest.device = device;
    // A guest registration sends the device alone: unset email, username and password are left
    // out, whereas the reset body above writes them as empty texts.
    EXPECT_EQ(guest.toJson().dump(), R"({"name":"PC","serial":"","system":"win"})");
    // Positional, so the order of the members matters: email, username, password, device, code,
    // referrer. The optional code and referrer are written after the device keys.
    RegisterRequest full {"a@b.c", "a", "p", device, "123456", "R"};
    EXPECT_EQ(keysOf(full.toJson()),
        (std::vector<std::string> {"email", "username", "password", "name", "serial", "system", "code", "referrer"}));

    DeleteAccountRequest deletion;
    deletion.email = "a@b.c";
    deletion.password = "p";
    deletion.device = device;
    deletion.code = "1";
    EXPECT_EQ(keysOf(deletion.toJson()),
        (std::vector<std::string> {"email", "password", "name", "serial", "system", "code"}));
    EXPECT_EQ(RatingRequest {5}.toJson().dump(), R"({"stars":5})");
}

} // namespace
} // namespace quorval
