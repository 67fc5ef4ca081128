// Feeds arbitrary JSON text to the answer envelope, every record reader and
// the date readers, and the product list, the orders and the payment as
// they reach the shop and the payment sheet. A reader may refuse an answer only with the failures
// the request core expects of records (RecordReadError, AppException); any
// other exception escapes and stops the run. A record that was read must
// write a map that reads back to the same map. Sanitizers catch the rest.

#include "api/catalogue/plan_entries.h"
#include "api/records/account_requests.h"
#include "api/records/api_response.h"
#include "api/records/bonus.h"
#include "api/records/commission.h"
#include "api/records/device.h"
#include "api/records/friendly_error.h"
#include "api/records/legal_document.h"
#include "api/records/membership.h"
#include "api/records/notice.h"
#include "api/records/order.h"
#include "api/records/payment.h"
#include "api/records/product.h"
#include "api/records/rating.h"
#include "api/records/referral.h"
#include "api/records/server.h"
#include "api/records/ticket.h"
#include "api/records/user.h"
#include "api/records/wallet.h"
#include "core/app_exception.h"
#include "core/json_read.h"
#include "core/utc_date.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quorval;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The reader's value, or none when it refused the input as records do. The
// user's text for the failure is made as well, as the screens would.
template <typename Read> auto unlessRefused(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const RecordReadError& failure) {
        check(!friendlyErrorMessage(failure).empty());
    } catch (const AppException& failure) {
        check(!friendlyErrorMessage(failure).empty());
    }
    return std::nullopt;
}

// What a record writes is what the client hands on and caches as text: it
// must read again to the same map, also from its text. Records without a
// written form get their own checks below.
template <typename Record> void checkRecord(const Record& record)
{
    if constexpr (requires { record.toJson(); }) {
        const Json written = record.toJson();
        check(Record::fromJson(written).toJson() == written);
        check(Json::parse(written.dump()) == written);
    }
}

void checkRecord(const DevicesPage& page)
{
    for (const DeviceItem& device : page.devices)
        checkRecord(device);
}

void checkRecord(const ProductsPage& page)
{
    for (const Product& product : page.products)
        checkRecord(product);
}

void checkRecord(const Membership& membership)
{
    checkRecord<Membership>(membership);
    (void)membership.expiresAt().toIsoString();
}

void checkRecord(const Notice& notice)
{
    check(notice.asRead().isRead);
    (void)notice.createdAt.toIsoString();
}

// The record as a bare map and as the data of an answer.
template <typename Record> void readAs(const Json& value)
{
    if (const auto record = unlessRefused([&] { return Record::fromJson(value); }))
        checkRecord(*record);
    const auto response = unlessRefused([&] { return ApiResponse<Record>::fromJson(value, &Record::fromJson); });
    if (response) {
        (void)response->toString();
        if (response->data)
            checkRecord(*response->data);
    }
}

template <typename T> void readEnvelope(const Json& value)
{
    const auto response = unlessRefused([&] { return ApiResponse<T>::fromJson(value); });
    if (!response)
        return;
    (void)response->toString();
    (void)response->isRateLimited();
    (void)response->isUnauthorized();
    const Json map = response->toMap([](const std::optional<T>& data) { return data ? Json(*data) : Json(nullptr); });
    (void)map.dump();
}

void readRule(const Json& rule)
{
    if (const Json* domains = read::field(rule, "referral_short_domains"))
        (void)parseReferralDomains(*domains);
    unlessRefused([&] {
        replaceReferralRuleTables(rule);
        return true;
    });
    (void)displayPrices().dump();
    (void)subscriptionPriceIds().dump();
    clearReferralRuleTables();
}

// The answer through the converters of the requests that have their own.
void readConverted(const Json& answer)
{
    const auto legal
        = unlessRefused([&] { return ApiResponse<LegalDocument>::fromJson(answer, &unwrapLegalDocument); });
    if (legal && legal->data)
        checkRecord(*legal->data);
    const auto rule = unlessRefused([&] { return ApiResponse<Json>::fromJson(answer, &unwrapReferralRule); });
    if (rule && rule->data)
        readRule(*rule->data);
}

// The helpers that read maps the client keeps or gets within other data.
void readHelpers(const Json& value)
{
    (void)filterLegalDocuments(value);
    (void)parseReferralDomains(value);
    (void)DeviceFields::fromIdentity(value);
    ReferralStats stats;
    unlessRefused([&] {
        applyReferralStats(stats, value);
        return true;
    });
}

// A date that was read writes a text that reads to the same date; a local
// one may move to the other side of a change of offset once, so its text is
// what must stay.
void dateReadsBack(const std::optional<DateTime>& date)
{
    if (!date)
        return;
    const std::string text = date->toIsoString();
    const auto again = parseIsoDateTime(text);
    check(again.has_value());
    check(again->utc == date->utc && again->toIsoString() == text);
    if (date->utc)
        check(*again == *date);
}

void readDates(std::string_view text)
{
    dateReadsBack(parseIsoDateTime(text));
    dateReadsBack(tryParseUtcDate(text));
    dateReadsBack(unlessRefused([&] { return parseUtcDate(text); }));
    dateReadsBack(parseResponseTime(text));
    (void)parseDecimalInt(text);
}

// Every text of the input, keys included, through the date readers.
void readAllDates(const Json& value)
{
    std::vector<const Json*> pending {&value};
    while (!pending.empty()) {
        const Json* next = pending.back();
        pending.pop_back();
        if (next->is_string()) {
            readDates(next->get_ref<const std::string&>());
        } else if (next->is_object()) {
            for (const auto& [key, child] : next->items()) {
                readDates(key);
                pending.push_back(&child);
            }
        } else if (next->is_array()) {
            for (const Json& child : *next)
                pending.push_back(&child);
        }
    }
}

// The product list as the shop takes it: the plans for sale (from the
// written records, as the provider gets them, and from the maps as sent, as
// a cache may hold them), their entries and figures. A plan on sale always
// has an id, a name and a price above 0, and nothing is lost or made up.
void readAsTheShop(const Json& value)
{
    std::vector<std::vector<Json>> lists(1);
    if (const auto page = unlessRefused([&] { return ProductsPage::fromJson(value); }))
        for (const Product& product : page->products)
            lists[0].push_back(product.toJson());
    if (value.is_array())
        lists.emplace_back(value.begin(), value.end());
    for (const std::vector<Json>& products : lists) {
        const std::vector<Json> forSale = plansForSale(products);
        check(forSale.size() <= products.size());
        for (const Json& plan : forSale) {
            check(!jsonTextForm(plan.at("id")).empty() && read::nonEmptyString(&plan.at("name")));
            check(planNumber(plan, "price").value_or(0) > 0);
        }
        const std::vector<Json> entries = normalizeProducts(forSale);
        check(entries.size() == forSale.size());
        for (Json entry : entries) {
            const int discount = planDiscountPercent(entry);
            check(discount >= 0 && discount <= 100);
            check(planHasDiscount(entry) == (discount >= 1));
            const Json price = entry["price"];
            entry["displayPriceUsd"] = price;
            if (const auto anchor = usdAnchorPrice(entry))
                check(*anchor >= 1);
            const QString name = QString::fromStdString(entry.value("name", std::string()));
            (void)storeProductCodes(name);
            (void)displayPriceFor(name);
        }
        (void)hasTwoYearPlan(entries);
    }
}

// The orders and the payment as the payment sheet asks them: an order found
// by its id is the one asked for, whatever the list's other entries hold.
void readAsThePaymentSheet(const Json& value)
{
    const Json* list = value.is_object() ? read::field(value, "orders") : &value;
    std::vector<std::string> ids {"o-1"};
    if (list && list->is_array())
        for (const Json& entry : *list)
            if (const Json* id = read::field(entry, "id"))
                ids.push_back(jsonTextForm(*id));
    for (const std::string& id : ids)
        if (const auto found = unlessRefused([&] { return findOrderIn(value, id); }); found && *found)
            check((*found)->id == id);
    if (const auto orders = unlessRefused([&] { return ordersIn(value); }))
        for (const Order& order : *orders)
            check(!order.id.empty());
    if (const auto payment = unlessRefused([&] { return PaymentAnswer::fromJson(value); }))
        check(payment->id == value.at("id").get<std::int64_t>());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A local zone away from UTC with daylight saving (the last Sundays of
    // March and October), so local dates meet gaps and repeated hours.
    setenv("TZ", "QRV-1QRS,M3.5.0,M10.5.0/3", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The bare input as a date text first: small mutations of it reach the
    // corners of the date grammar faster than those of a JSON answer.
    readDates(text);
    // Text the request core does not take as JSON never reaches a record.
    const auto parsed = parseJsonText(text);
    if (!parsed)
        return 0;
    const Json& value = *parsed;

    readEnvelope<Json>(value);
    readEnvelope<std::string>(value);
    readEnvelope<bool>(value);
    readEnvelope<std::int64_t>(value);
    readEnvelope<double>(value);

    readAs<User>(value);
    readAs<Device>(value);
    readAs<DeviceItem>(value);
    readAs<DevicesPage>(value);
    readAs<Server>(value);
    readAs<Product>(value);
    readAs<ProductsPage>(value);
    readAs<Order>(value);
    readAs<Membership>(value);
    readAs<Notice>(value);
    readAs<TicketResponse>(value);
    readAs<SupportTicket>(value);
    readAs<Wallet>(value);
    readAs<WalletTransactions>(value);
    readAs<Commission>(value);
    readAs<CommissionPage>(value);
    readAs<CommissionSummary>(value);
    readAs<ReferralCode>(value);
    readAs<ReferralMember>(value);
    readAs<Downline>(value);
    readAs<LegalDocument>(value);
    readAs<Bonus>(value);
    readAs<Rating>(value);
    readAs<AuthResult>(value);
    readConverted(value);
    readHelpers(value);
    readAsTheShop(value);
    readAsThePaymentSheet(value);
    if (const Json* answerData = read::field(value, "data")) {
        readHelpers(*answerData);
        readAsTheShop(*answerData);
        readAsThePaymentSheet(*answerData);
    }
    readAllDates(value);
    return 0;
}
