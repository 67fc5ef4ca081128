#pragma once

// The request classes against the fake backend's catalogue: HTTPS on
// loopback with the test CA, scaled waits, and each operation's result
// written out as JSON so that one table can state what it should be.

#include "api/api_client.h"
#include "api/build_settings.h"
#include "api/network_manager.h"
#include "api/records/account_requests.h"
#include "api/records/bonus.h"
#include "api/records/commission.h"
#include "api/records/device.h"
#include "api/records/legal_document.h"
#include "api/records/membership.h"
#include "api/records/order.h"
#include "api/records/product.h"
#include "api/records/rating.h"
#include "api/records/referral.h"
#include "api/records/server.h"
#include "api/records/ticket.h"
#include "api/records/user.h"
#include "api/records/wallet.h"

#include "fakes/fake_backend.h"
#include "fakes/fake_catalogue.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace contract {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// A manual clock and shortened waits: a 30 s attempt lasts 3 s (or as
// little as a test asks, for answers that never come), back-off delays a
// two-hundredth, connecting its real time.
class ScaledTiming : public quorval::ApiTiming {
public:
    double attemptScale = 0.1;

    std::int64_t nowMs() const override { return 1'700'000'000'000; }
    milliseconds realDuration(quorval::ApiWait kind, milliseconds duration) override
    {
        double scale = 1.0;
        if (kind == quorval::ApiWait::attemptLimit)
            scale = attemptScale;
        else if (kind != quorval::ApiWait::connect)
            scale = 1.0 / 200;
        return std::max(milliseconds(1), milliseconds(qint64(double(duration.count()) * scale)));
    }
};

// What an operation answered, its data written out; none when it had none.
struct Observed {
    std::int64_t code = 0;
    std::string message;
    std::optional<Json> data;
};

// Each result type as JSON: the record's own writer where it has one.
inline Json describe(const Json& value)
{
    return value;
}
inline Json describe(const std::string& value)
{
    return value;
}
inline Json describe(std::monostate)
{
    return "nothing";
}
template <typename R>
requires requires(const R& r)
{
    r.toJson();
}
Json describe(const R& record)
{
    return record.toJson();
}
inline Json describe(const quorval::ProductsPage& page)
{
    Json products = Json::array();
    for (const auto& product : page.products)
        products.push_back(product.toJson());
    return products;
}
inline Json describe(const quorval::DevicesPage& page)
{
    Json devices = Json::array();
    for (const auto& device : page.devices)
        devices.push_back(device.toJson());
    return Json {{"devices", devices}, {"device_limit", page.deviceLimit ? Json(*page.deviceLimit) : Json(nullptr)}};
}
inline Json describe(const quorval::Wallet& wallet)
{
    return Json {{"id", wallet.id}, {"balance", wallet.balance}, {"clearing_balance", wallet.clearingBalance},
        {"available_balance", wallet.availableBalance},
        {"next_available_at", quorval::write::date(wallet.nextAvailableAt)}, {"currency", wallet.currency},
        {"status", wallet.status}};
}
inline Json describe(const quorval::WalletTransactions& page)
{
    return Json {{"wallet_id", page.walletId}, {"balance", page.balance}, {"currency", page.currency},
        {"transactions", page.transactions}};
}
template <typename R> Json describe(const std::vector<R>& records)
{
    Json list = Json::array();
    for (const R& record : records)
        list.push_back(describe(record));
    return list;
}

template <typename T> QCoro::Task<Observed> observe(QCoro::Task<quorval::ApiResponse<T>> sent)
{
    quorval::ApiResponse<T> response = co_await std::move(sent);
    Observed observed {response.code, response.message, std::nullopt};
    if (response.data)
        observed.data = describe(*response.data);
    co_return observed;
}

// One answer the backend may give and what the operation makes of it.
struct Shape {
    std::string label;
    Json data;
    std::int64_t answerCode = 0;
    std::int64_t code = 0;
    // None: the answer carries no data.
    std::optional<Json> expected;
    // Part of the message, for the request core's own failures.
    std::string messageHas;
};

inline const char* kInvalidFormat = "Invalid response format from server";

// "data" read as one record: a map, a list (refused), null (no data), and
// a failure code that still carries a record.
template <typename R> std::vector<Shape> recordShapes(const Json& sample)
{
    const Json expected = describe(R::fromJson(sample));
    return {{"a map", sample, 0, 0, expected, ""},
        {"a list", Json::array({sample}), 0, 500, std::nullopt, kInvalidFormat},
        {"null", nullptr, 0, 0, std::nullopt, ""}, {"a refusal with data", sample, 7, 7, expected, ""}};
}

inline std::vector<Shape> mapShapes(const Json& sample)
{
    return {{"a map", sample, 0, 0, sample, ""},
        {"a list", Json::array({sample}), 0, 500, std::nullopt, kInvalidFormat},
        {"a text", "done", 0, 500, std::nullopt, kInvalidFormat}, {"null", nullptr, 0, 0, std::nullopt, ""}};
}

// A list of records under `key`; an empty key leaves only the bare list.
template <typename R> std::vector<Shape> listShapes(const std::string& key, const Json& element)
{
    const Json one = describe(R::fromJson(element));
    const Json two = Json::array({one, one});
    if (key.empty())
        return {{"a bare list", Json::array({element, element}), 0, 0, two, ""},
            {"a list under the empty key", Json {{"", Json::array({element})}}, 0, 0, Json::array({one}), ""},
            {"a map with a named list", Json {{"items", Json::array({element})}}, 0, 0, Json::array(), ""},
            {"an empty list", Json::array(), 0, 0, Json::array(), ""},
            {"an element that is no map", Json::array({element, 3}), 0, 500, std::nullopt, kInvalidFormat}};
    return {{"a list under its key", Json {{key, Json::array({element, element})}, {"total", 2}}, 0, 0, two, ""},
        {"a bare list", Json::array({element}), 0, 0, Json::array({one}), ""},
        {"a map without the key", Json {{"items", Json::array({element})}}, 0, 0, Json::array(), ""},
        {"an empty list under its key", Json {{key, Json::array()}}, 0, 0, Json::array(), ""},
        {"a key that is no list", Json {{key, "none"}}, 0, 0, Json::array(), ""},
        {"an element that is no map", Json {{key, Json::array({"x"})}}, 0, 500, std::nullopt, kInvalidFormat}};
}

// The answer's data never reaches the caller.
inline std::vector<Shape> nothingShapes()
{
    return {{"a map", Json {{"id", "x"}, {"status", "cancelled"}}, 0, 0, std::nullopt, ""},
        {"a text", "done", 0, 0, std::nullopt, ""},
        {"a refusal with data", Json {{"id", "x"}}, 404, 404, std::nullopt, ""}};
}

inline std::vector<Shape> configShapes()
{
    return {{"a config text", Json {{"config", "eyJvdXRib3VuZHMiOltdfQ=="}}, 0, 0, "eyJvdXRib3VuZHMiOltdfQ==", ""},
        {"a map without config", Json::object(), 0, 0, "", ""},
        {"a config that is no text", Json {{"config", 5}}, 0, 500, std::nullopt, kInvalidFormat},
        {"a list", Json::array(), 0, 500, std::nullopt, kInvalidFormat}};
}

// A request as the backend saw it.
struct Seen {
    QByteArray method;
    QByteArray rawPath;
    std::optional<QByteArray> authorization;
    QByteArray body;
};

class CatalogueFixture : public ::testing::Test {
protected:
    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue {[] { return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC); }};
    std::shared_ptr<ScaledTiming> timing = std::make_shared<ScaledTiming>();
    int authHookCalls = 0;
    std::string token;

    void SetUp() override;
    void TearDown() override;

    static quorval::ApiClient& client() { return quorval::ApiClient::instance(); }
    void signInAs(std::int64_t accountId);
    std::optional<Observed> run(const std::function<QCoro::Task<Observed>()>& send);
    std::vector<Seen> seen() const;
};

} // namespace contract
