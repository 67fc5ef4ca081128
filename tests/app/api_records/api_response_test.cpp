// The envelope, the result map, RequestResult and the user-facing failure
// texts.

#include "api/records/api_response.h"
#include "api/records/friendly_error.h"
#include "api/records/request_result.h"
#include "api/records/service_result.h"
#include "core/app_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quorval {
namespace {

using JsonResponse = ApiResponse<Json>;

// Pins down how an answer object is read from JSON, written back out, and turned into wording for
// the user. fromJson takes decoded JSON and an optional converter for the data; toMap goes the
// other way with a writer supplied by the caller. The later tests cover the checks on code and
// message, the success-or-failure result, and the ordered rules that turn raw error text into a
// friendly sentence. The tests share no fixture or state, so they can run in any order.
TEST(ApiResponseRead, AnEmptyObjectIsASuccessWithoutMessageOrData)
{
    const auto response = JsonResponse::fromJson(Json::object());
    EXPECT_EQ(response.code, 0);
    EXPECT_EQ(response.message, "");
    EXPECT_FALSE(response.data.has_value());
}

TEST(ApiResponseRead, NullDataHasNoDataAndTheConverterIsNotRun)
{
    // Records whether the converter was called. Checking only for absent data would miss a
    // converter that ran and had its result dropped.
    bool ran = false;
    const auto response
        = ApiResponse<int64_t>::fromJson(Json::parse(R"({"code": null, "data": null})"), [&](const Json&) {
              ran = true;
              return int64_t(1);
          });
    EXPECT_FALSE(ran);
    EXPECT_EQ(response.code, 0);
    EXPECT_FALSE(response.data.has_value());
}

TEST(ApiResponseRead, TheConverterMakesTheData)
{
    // The converter dumps the value it is given, so the wanted text has no space after the colon
    // although the body has one: it received parsed data. A code other than 0 does not stop the
    // conversion.
    const auto response
        = ApiResponse<std::string>::fromJson(Json::parse(R"({"code": 429, "message": "slow down", "data": {"n": 3}})"),
            [](const Json& value) { return value.dump(); });
    EXPECT_EQ(response.code, 429);
    EXPECT_EQ(response.message, "slow down");
    EXPECT_EQ(response.data, R"({"n":3})");
}

TEST(ApiResponseRead, WrongKindsAreTypeFailures)
{
    // 0.0 is refused although it is whole, because its JSON kind is a floating-point number.
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit code. The list fails because
    // an answer must be an object.
    const char* cases[] = {
        R"({"code": "0"})",
        R"({"code": 0.0})",
        R"({"code": 18446744073709551615})",
        R"({"message": 5})",
        R"([])",
    };
    for (const char* body : cases)
        EXPECT_THROW(JsonResponse::fromJson(Json::parse(body)), RecordTypeError) << body;
    // Without a converter the data must already be of the answer's type.
    EXPECT_THROW(ApiResponse<std::string>::fromJson(Json::parse(R"({"data": 5})")), RecordTypeError);
    EXPECT_EQ(ApiResponse<std::string>::fromJson(Json::parse(R"({"data": "x"})")).data, "x");
}

TEST(ApiResponseMap, WritesCodeMessageDataInOrderAndTheWriterSeesNoData)
{
    const JsonResponse withData {0, "ok", Json {{"a", 1}}};
    // The writer receives the optional itself, so it is also called when there is no data and
    // decides what stands in its place.
    const auto writer = [](const std::optional<Json>& data) { return data ? Json {{"wrapped", *data}} : Json("none"); };
    // Comparing dumped text rather than values makes the order of the keys part of the check.
    EXPECT_EQ(withData.toMap(writer).dump(), R"({"code":0,"message":"ok","data":{"wrapped":{"a":1}}})");
    const JsonResponse without {500, "bad", std::nullopt};
    EXPECT_EQ(without.toMap(writer).dump(), R"({"code":500,"message":"bad","data":"none"})");
    // Absent data is written as an explicit null; the key is not left out.
    EXPECT_EQ(makeServiceResult(401, "Authentication required").dump(),
        R"({"code":401,"message":"Authentication required","data":null})");
}

TEST(ApiResponseText, NamesCodeMessageAndData)
{
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ((JsonResponse {-1, "Network error: refused", std::nullopt}).toString(),
        "ApiResponse(code: -1, message: Network error: refused, data: null)");
    EXPECT_EQ(
        (JsonResponse {0, "ok", Json {{"a", 1}}}).toString(), R"(ApiResponse(code: 0, message: ok, data: {"a":1}))");
}

TEST(ApiResponseTests, RateLimitByCodeOrByMessageInAnyCase)
{
    // Either sign is enough: code 0 with the phrase in its message counts, and so does 429 with an
    // unrelated message. The hyphenated form does not match, since the phrase is looked for with a
    // space.
    const std::pair<JsonResponse, bool> cases[] = {
        {{429, "", std::nullopt}, true},
        {{429, "fine", std::nullopt}, true},
        {{500, "Rate Limit exceeded", std::nullopt}, true},
        {{0, "you hit the RATE LIMIT", std::nullopt}, true},
        {{500, "rate-limit", std::nullopt}, false},
        {{401, "", std::nullopt}, false},
    };
    for (const auto& [response, limited] : cases)
        EXPECT_EQ(response.isRateLimited(), limited) << response.toString();
    EXPECT_TRUE((JsonResponse {401, "", std::nullopt}).isUnauthorized());
    EXPECT_FALSE((JsonResponse {403, "", std::nullopt}).isUnauthorized());
}

TEST(RequestResults, OkAndFailure)
{
    const auto ok = RequestResult<int>::ok(3);
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.data, 3);
    EXPECT_FALSE(ok.error.has_value());
    // std::monostate serves as the data type of a request that has nothing to return; the failure
    // text goes into error and data stays empty.
    const auto failed = RequestResult<std::monostate>::failure("Request timed out. Please try again.");
    EXPECT_FALSE(failed.success);
    EXPECT_FALSE(failed.data.has_value());
    EXPECT_EQ(failed.error, "Request timed out. Please try again.");
}

TEST(FriendlyErrors, TheFirstMatchingRuleWins)
{
    const std::string hundred(100, 'x');
    // The order of the rules matters: "SocketException: refused" also contains "Exception:", so
    // stripping that first would leave "Socket refused". Stripping removes each occurrence and
    // then trims the ends, which is why two spaces remain between a and b. The limit of 100
    // characters applies to text without the prefix; the 200 z's behind a prefix are shown whole.
    const std::pair<std::string, std::string> cases[] = {
        {"SocketException: refused", "Network connection error. Please check your internet connection."},
        {"TimeoutException after 0:00:30", "Request timed out. Please try again."},
        {"FormatException: Invalid date format: x", "Invalid data format received from server."},
        {"HTTP 401", "Authentication failed. Please login again."},
        {"Unauthorized", "Authentication failed. Please login again."},
        {"403", "You do not have permission to perform this action."},
        {"Forbidden", "You do not have permission to perform this action."},
        {"404 page", "The requested resource was not found."},
        {"Not Found", "The requested resource was not found."},
        {"Internal Server Error", "Server error occurred. Please try again later."},
        // An amount of 1500 matches rule 7 before the prefix rule.
        {"Exception: you need 1500 more", "Server error occurred. Please try again later."},
        {"Exception: insufficient balance", "Insufficient balance to complete this transaction."},
        // The search is case-sensitive.
        {"Exception: Insufficient balance", "Insufficient balance"},
        {"Exception:  Order expired ", "Order expired"},
        {"Exception: a Exception: b", "a  b"},
        {hundred, hundred},
        {hundred + "y", "An error occurred. Please try again."},
        {"Exception: " + std::string(200, 'z'), std::string(200, 'z')},
        {"socketexception", "socketexception"},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(friendlyErrorMessage(text), want) << text;
}

TEST(FriendlyErrors, LengthCountsCharactersNotBytes)
{
    // Each accented letter takes two bytes in UTF-8, so this text is 200 bytes long but 100
    // characters. A limit measured in bytes would replace it with the general error text.
    std::string hundredAccents;
    for (int i = 0; i < 100; ++i)
        hundredAccents += "\xC3\xA9";
    EXPECT_EQ(friendlyErrorMessage(hundredAccents), hundredAccents);
}

TEST(FriendlyErrors, AnAppFailureShowsItsBareMessage)
{
    // The prefix appears in what() but not in message(), and the text shown to the user must come
    // out without it.
    EXPECT_STREQ(AppException("No rule found").what(), "Exception: No rule found");
    EXPECT_EQ(AppException("No rule found").message(), "No rule found");
    EXPECT_EQ(friendlyErrorMessage(AppException("No rule found")), "No rule found");
}

} // namespace
} // namespace quorval
