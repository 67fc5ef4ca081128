/*
 * Plays the account, membership, shop and referral side of the backend from state held in memory,
 * which a test can also read and change directly. `install` registers the routes; those that need
 * a signed-in user first resolve the bearer token to a session, and the handlers then check the
 * JSON body, change the shared state and answer with an envelope. Money flows from an order
 * through a payment to `settlePayment` and `completeOrder`, which extend the buyer's membership
 * and credit the referrers. Times come from `now()`, so an injected clock moves expiry, clearing
 * and monthly totals together. The handlers capture this object, so it must outlive the backend's
 * use of its routes.
 */
#include "fakes/fake_catalogue.h"

#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace fakes {

namespace {

// Times are sent as UTC text with milliseconds. The monthly commission total parses such texts
// back with the same Qt format, so the two places have to change together.
std::string iso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The code travels in the envelope while the HTTP status keeps its default of 200, so a client has
// to read the body to see the failure.
FakeAnswer failure(std::int64_t code, const std::string& message)
{
    return FakeAnswer::envelope(code, message);
}

// A text member of the body; none when absent or not a text.
std::optional<std::string> text(const Json& body, const char* key)
{
    const auto it = body.find(key);
    // A member of another type counts as absent, which keeps `get` from throwing: {"code": 123}
    // gives none, just as a body without "code" does.
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::string lower(std::string value)
{
    // The cast to unsigned char is needed because `tolower` is undefined for negative values other
    // than EOF, which a plain `char` can hold for bytes of non-ASCII text.
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

// Referral codes are compared with both sides passed through here. Promo codes are looked up by
// the result alone, so the keys of `promoCodes` have to be stored in upper case.
std::string upper(std::string value)
{
    for (char& c : value)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return value;
}

// The request's JSON body; an empty map for none.
std::optional<Json> bodyOf(const FakeRequest& request)
{
    // A blank body passes as an empty object, so the handler goes on to its own answer about a
    // missing field. Text that is not JSON, or JSON such as [1], gives none, which callers turn
    // into `kBadBody`.
    if (request.body.trimmed().isEmpty())
        return Json::object();
    auto json = request.json();
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

const FakeAnswer kBadBody = FakeAnswer::envelope(400, "Invalid request body");

} // namespace

// `clock_` is initialized before the body runs, so `seed()` can already rely on `now()`. An empty
// clock selects the system time.
FakeCatalogue::FakeCatalogue(Clock clock)
    : clock_(std::move(clock))
{
    seed();
}

// The one source of time for the handlers. The result is in UTC whatever the injected clock
// returns, which the month comparisons and reset dates depend on.
QDateTime FakeCatalogue::now() const
{
    return clock_ ? clock_().toUTC() : QDateTime::currentDateTimeUtc();
}

std::string FakeCatalogue::newToken()
{
    // Opaque like the backend's own: never derived from the account.
    const quint64 high = QRandomGenerator::system()->generate64();
    const quint64 low = QRandomGenerator::system()->generate64();
    // Both halves are padded to 16 hex digits, so a token has a fixed length of 3 + 32 = 35
    // characters. Without the padding, the halves 1 and 23 would join to the same text as 12 and
    // 3.
    return "qv_" + QByteArray::number(high, 16).rightJustified(16, '0').toStdString()
        + QByteArray::number(low, 16).rightJustified(16, '0').toStdString();
}

// Null when no account has the id. The pointer leads into `accounts`, so don't keep it across an
// insertion or removal there.
CatalogueAccount* FakeCatalogue::account(std::int64_t id)
{
    const auto it = std::find_if(accounts.begin(), accounts.end(), [id](const auto& a) { return a.id == id; });
    return it == accounts.end() ? nullptr : &*it;
}

// Compares without regard to letter case and passes over accounts that have no address, such as
// guests and user-name accounts.
CatalogueAccount* FakeCatalogue::accountByEmail(const std::string& email)
{
    const std::string wanted = lower(email);
    const auto it = std::find_if(
        accounts.begin(), accounts.end(), [&](const auto& a) { return a.email && lower(*a.email) == wanted; });
    return it == accounts.end() ? nullptr : &*it;
}

// An address in the body decides alone: if it matches no account, a user name beside it isn't
// tried. User names, unlike addresses, must match in letter case too.
CatalogueAccount* FakeCatalogue::accountNamedIn(const Json& body)
{
    // By address when the body gives one, else by user name.
    if (const auto email = text(body, "email"))
        return accountByEmail(*email);
    if (const auto username = text(body, "username")) {
        const auto it
            = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.username == *username; });
        return it == accounts.end() ? nullptr : &*it;
    }
    return nullptr;
}

// Null for an unknown token, and also when the session's account no longer exists, because
// `account()` then finds nothing.
CatalogueAccount* FakeCatalogue::accountForToken(const std::string& token)
{
    const auto it = sessions_.find(token);
    return it == sessions_.end() ? nullptr : account(it->second.accountId);
}

// Opens a session directly, without a password and without the device limit that `login` applies.
// An unknown account id gives an empty token and changes nothing.
std::string FakeCatalogue::signIn(std::int64_t accountId, const std::string& serial)
{
    CatalogueAccount* owner = account(accountId);
    if (!owner)
        return {};
    // The device is attached under the same serial as the session, since `userMap` finds the
    // session's device by that serial and `removeDevice` ends sessions by it.
    attachDevice(*owner, Json {{"name", "Test device"}, {"serial", serial}, {"system", "Windows 11"}});
    std::string token = newToken();
    sessions_[token] = Session {accountId, serial};
    return token;
}

// Resolves the bearer token to its session. The pointer leads into `sessions_` and stops being
// valid once that entry is erased, as removing the device or deleting the account does.
FakeCatalogue::Session* FakeCatalogue::sessionFor(const FakeRequest& request)
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return nullptr;
    const auto it = sessions_.find(header.mid(7).toStdString());
    // A session whose account is gone counts as not signed in. The handlers behind it rely on this
    // check when they dereference `account(session.accountId)` without testing for null.
    if (it == sessions_.end() || !account(it->second.accountId))
        return nullptr;
    return &it->second;
}

// Finds the account's device by serial or adds it, so signing in twice from one machine doesn't
// use up a second place. The device limit is left to the caller. A body without a serial is filed
// under the empty serial.
CatalogueDevice& FakeCatalogue::attachDevice(CatalogueAccount& owner, const Json& body)
{
    const std::string serial = text(body, "serial").value_or("");
    for (CatalogueDevice& device : owner.devices)
        if (device.serial == serial) {
            // A known device just gets a new time; the name and system it was first attached with
            // stay, even if the body gives others.
            device.updatedAt = now();
            return device;
        }
    owner.devices.push_back(CatalogueDevice {nextId(), text(body, "name").value_or(""), serial,
        text(body, "system").value_or(""), "127.0.0.1", now(), now()});
    return owner.devices.back();
}

// Shared by bonuses, orders and subscriptions, so purchased and granted time add up in the same
// way.
void FakeCatalogue::extendMembership(CatalogueAccount& owner, double days)
{
    // Time still left is kept: 10 days remaining plus 30 gives 40 days from now. A membership that
    // has run out, or never existed, starts from now, so the same 30 days end 30 days from now.
    const QDateTime from = owner.expiresAt.isValid() && owner.expiresAt > now() ? owner.expiresAt : now();
    // Works in milliseconds so that fractions of a day count: 0.5 days is 43,200,000 ms. Rounding
    // avoids losing a millisecond to floating-point error.
    owner.expiresAt = from.addMSecs(static_cast<qint64>(std::llround(days * 86'400'000.0)));
    // Zero stands for "no cap set" and is replaced by 200 GiB. A cap that is already there, for
    // instance from a guest membership, is left alone.
    if (owner.capBytes == 0)
        owner.capBytes = 200LL * 1024 * 1024 * 1024;
}

// The price of one unit. An unknown product gives -1 and not 0, so that a free product stays
// distinguishable; `createOrder` refuses on a negative price.
std::int64_t FakeCatalogue::productPrice(const std::string& productId) const
{
    for (const Json& product : products)
        if (product["id"] == productId)
            return product["price"].get<std::int64_t>();
    return -1;
}

std::string FakeCatalogue::productName(const std::string& productId) const
{
    for (const Json& product : products)
        if (product["id"] == productId)
            return product["name"].get<std::string>();
    return "";
}

std::string FakeCatalogue::displayName(const CatalogueAccount& owner)
{
    if (owner.username)
        return *owner.username;
    // Takes the part before the "@". Without an "@", `find` returns `npos` and `substr` yields the
    // whole text.
    if (owner.email)
        return owner.email->substr(0, owner.email->find('@'));
    return "Guest";
}

// The length of one unit in days, as `extendMembership` takes it. An unknown product gives 0,
// which adds no time.
double FakeCatalogue::productPeriod(const std::string& productId) const
{
    for (const Json& product : products)
        if (product["id"] == productId)
            return product["period"].get<double>();
    return 0;
}

// Walks up the chain of referrers from the buyer and pays each one the rate for their distance.
// With rates 0.2 and 0.1, a purchase of 1000 gives 200 to the buyer's referrer and 100 to that
// account's own referrer.
void FakeCatalogue::creditCommissions(const CatalogueAccount& buyer, std::int64_t amount)
{
    const Json& rates = rule["default_commission_rates"];
    std::optional<std::int64_t> referrer = buyer.referrerId;
    // Distance counts from 1 while `rates` is indexed from 0. The walk ends when the rates run out
    // or an account has no referrer.
    for (std::size_t distance = 1; referrer && distance <= rates.size(); ++distance) {
        CatalogueAccount* earner = account(*referrer);
        // A referrer whose account was deleted ends the chain, so accounts further up get nothing
        // from this purchase.
        if (!earner)
            break;
        const auto commission = static_cast<std::int64_t>(std::llround(amount * rates[distance - 1].get<double>()));
        earner->commissions.push_back(Json {{"id", nextId()}, {"aff_id", earner->id}, {"src_id", buyer.id},
            {"amount", commission}, {"distance", distance}, {"created_at", iso(now())}});
        // Both sums grow by the same amount, so the commission shows in the balance but isn't
        // available yet: from 0 and 0, a commission of 200 leaves 200 - 200 = 0 to spend or
        // withdraw.
        earner->clearingBalance += commission;
        earner->balance += commission;
        earner->transactions.push_back(Json {{"id", "t-" + std::to_string(nextId())}, {"type", "credit"},
            {"reason", "commission"}, {"amount", commission}, {"status", "clearing"},
            {"description", "Referral commission"}, {"created_at", iso(now())}});
        referrer = earner->referrerId;
    }
}

// Grants what the order bought: time, the paid mark and the referrers' commissions. The
// commissions are based on the full price, whatever promo code the payment used.
void FakeCatalogue::completeOrder(CatalogueOrder& order)
{
    // Guards against granting twice, since an order can be completed through more than one payment
    // or by a direct call.
    if (order.status == "completed")
        return;
    order.status = "completed";
    order.updatedAt = now();
    // The buyer may have been deleted; the order is then still marked as completed. Otherwise a
    // period of 30 days and an amount of 3 extend the membership by 90 days.
    if (CatalogueAccount* buyer = account(order.accountId)) {
        extendMembership(*buyer, productPeriod(order.productId) * static_cast<double>(order.amount));
        buyer->paid = true;
        creditCommissions(*buyer, productPrice(order.productId) * order.amount);
    }
}

// Maps of the backend's answers.

Json FakeCatalogue::userMap(const CatalogueAccount& owner, const Session& session) const
{
    // Ids are sent as text here, although `orderMap` and others send theirs as stored. Address and
    // user name are left out altogether when the account has none, rather than sent as null.
    Json user = Json::object();
    user["id"] = std::to_string(owner.id);
    user["uuid"] = owner.uuid;
    if (owner.email)
        user["email"] = *owner.email;
    if (owner.username)
        user["username"] = *owner.username;
    user["name"] = displayName(owner);
    user["code"] = owner.referralCode;
    user["referral_code"] = owner.referralCode;
    user["status"] = owner.status;
    user["role"] = owner.role;
    user["balance"] = owner.balance;
    // The expiry must lie strictly after now, so a membership ends at the very instant of
    // `expiresAt`. An account that never had one sends an empty text for the date.
    user["is_membership"] = owner.expiresAt.isValid() && owner.expiresAt > now();
    user["expired_at"] = owner.expiresAt.isValid() ? iso(owner.expiresAt) : "";
    // "device" describes the device this session signed in from, so the same account gives
    // different answers to different sessions. The member is missing when no device has the
    // session's serial.
    for (const CatalogueDevice& device : owner.devices)
        if (device.serial == session.serial)
            user["device"] = Json {{"id", std::to_string(device.id)}, {"name", device.name}, {"serial", device.serial},
                {"system", device.system}, {"status", "active"}, {"address", device.address},
                {"user_id", std::to_string(owner.id)}, {"created_at", iso(device.createdAt)},
                {"updated_at", iso(device.updatedAt)}};
    user["registration_date"] = iso(owner.createdAt);
    user["created_at"] = iso(owner.createdAt);
    user["updated_at"] = iso(owner.createdAt);
    return user;
}

Json FakeCatalogue::membershipMap(const CatalogueAccount& owner) const
{
    // A valid expiry date means there was a membership at some time. That separates "expired" from
    // "inactive", which is an account that never had one.
    const bool bought = owner.expiresAt.isValid();
    const bool active = bought && owner.expiresAt > now();
    const QDate today = now().date();
    // Usage starts over at midnight UTC on the first day of the next month. `addMonths` carries
    // into the next year, so a day in December gives January 1.
    const QDateTime resets(QDate(today.year(), today.month(), 1).addMonths(1), QTime(0, 0), Qt::UTC);
    // A cap of 0 means unlimited and never counts as exceeded. Reaching the cap exactly already
    // does.
    const bool over = owner.capBytes > 0 && owner.monthBytes >= owner.capBytes;
    // The warning starts at 80 percent, written with integers to avoid rounding: for a cap of
    // 1000, usage of 800 gives 8000 >= 8000 and warns, while 799 gives 7990 and doesn't.
    return Json {{"id", "m-" + std::to_string(owner.id)},
        {"status", active ? "active" : (bought ? "expired" : "inactive")},
        {"expired_at", bought ? iso(owner.expiresAt) : ""}, {"created_at", iso(owner.createdAt)},
        {"updated_at", iso(now())}, {"paid", owner.paid},
        {"usage",
            {{"month_bytes", owner.monthBytes}, {"cap_bytes", owner.capBytes},
                {"show_warning", owner.capBytes > 0 && owner.monthBytes * 10 >= owner.capBytes * 8},
                {"over_quota", over}, {"allowed_countries", owner.allowedCountries}, {"resets_at", iso(resets)}}}};
}

// Decides whether the account may take a bonus. `claimBonus` acts on this same result, so the list
// a client sees and the outcome of claiming can't drift apart.
Json FakeCatalogue::bonusMap(const CatalogueAccount& owner, const std::string& name, double days) const
{
    Json bonus = {{"name", name}, {"days", days}};
    const bool claimed = owner.claimedBonuses.contains(name);
    // Only this bonus has a condition of its own: the account must have been referred by someone.
    const bool needsReferrer = name == "refer_bonus" && !owner.referrerId;
    bonus["available"] = !claimed && !needsReferrer;
    bonus["claimed"] = claimed;
    // The reason explains a missing referrer. A claimed bonus needs none, because "claimed"
    // already tells why it isn't available.
    if (needsReferrer && !claimed)
        bonus["reason"] = "Sign up with a referral code to get this bonus";
    return bonus;
}

// "price" is the price of a single unit, not multiplied by "amount"; the total is worked out in
// `createPayment`. Name and price are looked up at the time of the answer, so a changed product
// shows in older orders too.
Json FakeCatalogue::orderMap(const CatalogueOrder& order) const
{
    Json map = {{"id", order.id}, {"product_id", order.productId}, {"product_name", productName(order.productId)},
        {"price", productPrice(order.productId)}, {"amount", order.amount}, {"status", order.status},
        {"payment_methods", paymentMethods}, {"pk", kEncodedPublishableKey}, {"created_at", iso(order.createdAt)},
        {"updated_at", iso(order.updatedAt)}};
    return map;
}

// Notices are shared between accounts, so the read mark is added to a copy and the stored notice
// stays free of it.
Json FakeCatalogue::noticeMap(const Json& notice, const CatalogueAccount& owner) const
{
    Json map = notice;
    map["is_read"] = owner.readNotices.contains(notice["id"].get<std::string>());
    return map;
}

// The available part is the balance without the clearing money, held at 0 or above: 1500 with 500
// clearing gives 1000, and 300 with 500 clearing gives 0.
Json FakeCatalogue::walletMap(const CatalogueAccount& owner) const
{
    Json wallet = {{"id", owner.walletId}, {"balance", owner.balance}, {"clearing_balance", owner.clearingBalance},
        {"available_balance", std::max<std::int64_t>(0, owner.balance - owner.clearingBalance)}};
    // Counted from the moment of the request, so the date moves along with the clock. It is null
    // when nothing is clearing.
    wallet["next_available_at"] = owner.clearingBalance > 0 ? Json(iso(now().addDays(14))) : Json(nullptr);
    wallet["currency"] = owner.currency;
    wallet["status"] = "active";
    return wallet;
}

// Describes one referred account as its referrer sees it. "count" covers the accounts this member
// referred directly, not those further down.
Json FakeCatalogue::referralMember(const CatalogueAccount& member) const
{
    const auto count
        = std::count_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.referrerId == member.id; });
    // Adds up what the member's purchases earned their direct referrer. Commissions that went to
    // accounts higher up the chain aren't included, and a referrer that no longer exists gives 0.
    std::int64_t earned = 0;
    if (member.referrerId)
        if (const auto it
            = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a.id == *member.referrerId; });
            it != accounts.end())
            for (const Json& commission : it->commissions)
                if (commission["src_id"] == member.id)
                    earned += commission["amount"].get<std::int64_t>();
    Json map = {{"id", member.id}, {"code", member.referralCode}, {"user_id", std::to_string(member.id)}};
    if (member.referrerId)
        map["referrer_id"] = std::to_string(*member.referrerId);
    map["count"] = count;
    map["commission"] = earned;
    map["status"] = member.expiresAt.isValid() && member.expiresAt > now() ? "active" : "inactive";
    map["created_at"] = iso(member.createdAt);
    map["updated_at"] = iso(member.createdAt);
    return map;
}

// Routes.

void FakeCatalogue::install(FakeBackend& backend)
{
    using SignedIn = std::function<FakeAnswer(Session&, const FakeRequest&)>;
    const QString v1 = QString::fromLatin1(FakeBackend::kApiPrefix);
    // `open` and `signedIn` capture locals by reference, which is fine because they run during
    // `install` only. The handlers they register live on in the backend and must capture by value
    // or through `this`.
    const auto open = [&](const char* method, const char* path, FakeHandler handler) {
        backend.route(method, v1 + QLatin1String(path), std::move(handler));
    };
    // Wraps a handler so that it runs with a valid session; without one the client gets code 401
    // and the handler isn't called.
    const auto signedIn = [&](const char* method, const char* path, SignedIn handler) {
        backend.route(method, v1 + QLatin1String(path), [this, handler = std::move(handler)](const FakeRequest& r) {
            Session* session = sessionFor(r);
            if (!session)
                return failure(401, "Unauthorized");
            return handler(*session, r);
        });
    };
    // May dereference directly because `sessionFor` has just checked that the account exists.
    // Don't use it on a session that didn't come through there.
    const auto me = [this](Session& session) -> CatalogueAccount& { return *account(session.accountId); };

    open("POST", "/auth/login", [this](const FakeRequest& r) { return login(r); });
    open("POST", "/auth/register", [this](const FakeRequest& r) { return registerAccount(r); });
    open("POST", "/auth/reset", [this](const FakeRequest& r) { return resetPassword(r); });
    open("POST", "/auth/delete", [this](const FakeRequest& r) { return deleteAccount(r); });

    signedIn(
        "POST", "/user", [this, me](Session& s, const FakeRequest&) { return FakeAnswer::success(userMap(me(s), s)); });
    signedIn("GET", "/member",
        [this, me](Session& s, const FakeRequest&) { return FakeAnswer::success(membershipMap(me(s))); });
    // GET on this path describes the membership in any state, while POST hands out the tunnel
    // configuration and therefore insists on a membership that is still running.
    signedIn("POST", "/member", [this, me](Session& s, const FakeRequest&) {
        CatalogueAccount& owner = me(s);
        if (!owner.expiresAt.isValid() || owner.expiresAt <= now())
            return failure(403, "No active membership");
        return FakeAnswer::success(Json {{"config", encodedTunnelConfig(owner)}});
    });

    signedIn("GET", "/bonus", [this, me](Session& s, const FakeRequest&) {
        Json list = Json::array();
        for (const auto& [name, days] : bonusOffers)
            list.push_back(bonusMap(me(s), name, days));
        return FakeAnswer::success(list);
    });
    signedIn("POST", "/bonus", [this](Session& s, const FakeRequest& r) { return claimBonus(s, r); });

    open("GET", "/public/legal", [this](const FakeRequest&) {
        return FakeAnswer::success(Json {{"legals", Json::array({legalDocument})}});
    });
    // The public list has just names and days, since "claimed" and "available" need an account to
    // judge by.
    open("POST", "/public/bonus", [this](const FakeRequest&) {
        Json list = Json::array();
        for (const auto& [name, days] : bonusOffers)
            list.push_back(Json {{"name", name}, {"days", days}});
        return FakeAnswer::success(list);
    });
    open("GET", "/public/rule", [this](const FakeRequest&) { return FakeAnswer::success(Json {{"rule", rule}}); });
    open("POST", "/public/product", [this](const FakeRequest&) {
        return FakeAnswer::success(Json {{"products", products}, {"total", products.size()}});
    });
    open("GET", "/public/server", [this](const FakeRequest&) {
        return FakeAnswer::success(Json {{"servers", servers}});
    });

    signedIn("GET", "/notices", [this, me](Session& s, const FakeRequest&) {
        Json list = Json::array();
        std::int64_t unread = 0;
        for (const Json& notice : notices) {
            list.push_back(noticeMap(notice, me(s)));
            // Counts from the map just added, so the unread number agrees with the "is_read" marks
            // sent in the same answer.
            unread += list.back()["is_read"] ? 0 : 1;
        }
        return FakeAnswer::success(Json {{"notices", list}, {"unread_count", unread}, {"total", list.size()}});
    });
    signedIn("GET", "/notices/unread-count", [this, me](Session& s, const FakeRequest&) {
        const auto unread = std::count_if(notices.begin(), notices.end(),
            [&](const Json& notice) { return !me(s).readNotices.contains(notice["id"].get<std::string>()); });
        return FakeAnswer::success(Json {{"unread_count", unread}});
    });
    signedIn("POST", "/notices/read-all", [this, me](Session& s, const FakeRequest&) {
        std::int64_t marked = 0;
        // `insert` reports whether the id was new, so "updated" counts the notices this request
        // changed. A second call right afterwards gives 0.
        for (const Json& notice : notices)
            marked += me(s).readNotices.insert(notice["id"].get<std::string>()).second ? 1 : 0;
        return FakeAnswer::success(Json {{"updated", marked}, {"unread_count", 0}});
    });
    signedIn("POST", "/notices/{id}/read", [this](Session& s, const FakeRequest& r) { return markRead(s, r); });
    signedIn("POST", "/admin/notices", [this](Session& s, const FakeRequest& r) { return publishNotice(s, r); });

    signedIn("GET", "/ticket", [this](Session& s, const FakeRequest&) {
        Json list = Json::array();
        // The owner is stored in the ticket as text, so the session's numeric id is converted
        // before comparing; a JSON text and a number would never be equal.
        for (const Json& ticket : tickets)
            if (ticket["user_id"] == std::to_string(s.accountId))
                list.push_back(ticket);
        return FakeAnswer::success(Json {{"tickets", list}});
    });
    signedIn("POST", "/ticket", [this](Session& s, const FakeRequest& r) { return createTicket(s, r); });
    signedIn("PUT", "/ticket/{id}", [this](Session& s, const FakeRequest& r) { return replyToTicket(s, r); });

    signedIn("GET", "/order", [this](Session& s, const FakeRequest&) {
        Json list = Json::array();
        // Orders are appended as they are created, so walking backwards sends the newest first.
        for (auto it = orders.rbegin(); it != orders.rend(); ++it)
            if (it->accountId == s.accountId)
                list.push_back(orderMap(*it));
        return FakeAnswer::success(Json {{"orders", list}, {"total", list.size()}});
    });
    signedIn("POST", "/order", [this](Session& s, const FakeRequest& r) { return createOrder(s, r); });
    signedIn("DELETE", "/order/{id}", [this](Session& s, const FakeRequest& r) { return cancelOrder(s, r); });
    signedIn("PUT", "/confirm/order/{id}", [this](Session& s, const FakeRequest& r) { return confirmOrder(s, r); });

    signedIn("GET", "/review", [me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        // An account that hasn't rated gets an empty object and not an error, so a client tells
        // the two apart by the presence of "stars".
        Json rating = Json::object();
        if (owner.stars) {
            rating["stars"] = *owner.stars;
            rating["created_at"] = iso(owner.ratedAt);
            rating["updated_at"] = iso(owner.ratingUpdatedAt);
        }
        return FakeAnswer::success(rating);
    });
    signedIn("POST", "/review", [this](Session& s, const FakeRequest& r) { return submitRating(s, r); });

    signedIn("POST", "/device", [this, me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        Json list = Json::array();
        for (const CatalogueDevice& device : owner.devices)
            list.push_back(Json {{"id", std::to_string(device.id)}, {"user_id", std::to_string(owner.id)},
                {"name", device.name}, {"serial", device.serial}, {"system", device.system},
                {"created_at", iso(device.createdAt)}, {"updated_at", iso(device.updatedAt)}});
        return FakeAnswer::success(Json {{"devices", list}, {"device_limit", deviceLimit}, {"total", list.size()}});
    });
    signedIn("DELETE", "/device/{serial}", [this](Session& s, const FakeRequest& r) { return removeDevice(s, r); });

    signedIn("POST", "/commission", [me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        // A copy is reversed: the account keeps its commissions oldest first, the client gets them
        // newest first.
        Json list(owner.commissions);
        std::reverse(list.begin(), list.end());
        return FakeAnswer::success(Json {{"total", list.size()}, {"commissions", list}});
    });
    // Sums up what POST on the same path lists in detail.
    signedIn("GET", "/commission", [this, me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        std::int64_t total = 0;
        std::int64_t thisMonth = 0;
        std::map<std::int64_t, std::int64_t> byDistance;
        const QDate today = now().date();
        for (const Json& commission : owner.commissions) {
            const std::int64_t amount = commission["amount"].get<std::int64_t>();
            total += amount;
            byDistance[commission["distance"].get<std::int64_t>()] += amount;
            // The stored text is UTC and `now()` is UTC as well, so both dates fall under the same
            // calendar. A purchase late on the last day of a month counts for that month in UTC,
            // whatever the local time zone.
            const QDate day = QDateTime::fromString(
                QString::fromStdString(commission["created_at"].get<std::string>()), Qt::ISODateWithMs)
                                  .date();
            if (day.year() == today.year() && day.month() == today.month())
                thisMonth += amount;
        }
        Json levels = Json::object();
        // JSON keys must be text, so distances 1 and 2 become "1" and "2". Distances without a
        // commission don't appear.
        for (const auto& [distance, amount] : byDistance)
            levels[std::to_string(distance)] = amount;
        return FakeAnswer::success(Json {{"total_earned", total}, {"this_month", thisMonth},
            {"total_count", owner.commissions.size()}, {"total_commission", total}, {"by_distance", levels}});
    });

    signedIn("GET", "/affiliate", [this, me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        std::int64_t count = 0;
        // Follows each account's referrers upwards and counts it once if the owner is among them,
        // at whatever depth. If B was referred by A and C by B, then A's count is 2. A deleted
        // account in between cuts the chain.
        for (const CatalogueAccount& other : accounts)
            for (auto up = other.referrerId; up; up = account(*up) ? account(*up)->referrerId : std::nullopt)
                if (*up == owner.id) {
                    ++count;
                    break;
                }
        std::int64_t total = 0;
        for (const Json& commission : owner.commissions)
            total += commission["amount"].get<std::int64_t>();
        return FakeAnswer::success(
            Json {{"id", owner.id}, {"code", owner.referralCode}, {"tier", owner.tier}, {"total_count", count},
                {"total_commission", total}, {"status", "active"}, {"created_at", iso(owner.createdAt)}});
    });
    signedIn("POST", "/affiliate", [this](Session& s, const FakeRequest& r) { return downline(s, r); });

    signedIn("POST", "/wallet", [me](Session& s, const FakeRequest&) {
        const CatalogueAccount& owner = me(s);
        // Stored in the order they happened and reversed in a copy, so the latest transaction
        // comes first.
        Json list(owner.transactions);
        std::reverse(list.begin(), list.end());
        return FakeAnswer::success(Json {{"wallet_id", owner.walletId}, {"balance", owner.balance},
            {"currency", owner.currency}, {"transactions", list}});
    });
    signedIn(
        "GET", "/wallet", [this, me](Session& s, const FakeRequest&) { return FakeAnswer::success(walletMap(me(s))); });
    signedIn("PUT", "/wallet", [this](Session& s, const FakeRequest& r) { return withdraw(s, r); });

    signedIn("POST", "/subscribe", [this](Session& s, const FakeRequest& r) { return subscribe(s, r); });
    signedIn(
        "GET", "/subscribe/status/{id}", [this](Session& s, const FakeRequest& r) { return subscriptionStatus(s, r); });
    signedIn(
        "POST", "/subscribe/confirm", [this](Session& s, const FakeRequest& r) { return confirmSubscription(s, r); });

    // The origin is read when the request arrives and not during `install`, so routes can be
    // installed before the backend listens and knows its port.
    signedIn("POST", "/payment",
        [this, &backend](Session& s, const FakeRequest& r) { return createPayment(s, r, backend.origin()); });
    // The payment page of a code payment: opening it pays.
    backend.route("GET", QStringLiteral("/pay/{id}"), [this](const FakeRequest& r) {
        // This page lies outside the v1 prefix and asks for no session, so opening the link is
        // enough to pay.
        bool numeric = false;
        const qlonglong id = r.captures.value(0).toLongLong(&numeric);
        // `payPayment` also accepts a payment that is already settled, so reloading the page shows
        // the same text and doesn't pay again. An id that isn't a number gets the 404 page.
        if (!numeric || !payPayment(id))
            return FakeAnswer::raw(404, "<!doctype html><title>Quorval</title><p>No such payment.</p>", "text/html");
        return FakeAnswer::raw(
            200, "<!doctype html><title>Quorval</title><p>Paid. Return to the app.</p>", "text/html");
    });
    signedIn("PUT", "/confirm/payment/{id}", [this](Session& s, const FakeRequest& r) { return confirmPayment(s, r); });

    // The session is checked by the wrapper but not used: a promo code has the same discount for
    // whoever asks.
    signedIn("POST", "/promo", [this](Session&, const FakeRequest& r) { return checkPromo(r); });

    // The start-up batch: each section is what its single request answers.
    open("POST", "/bootstrap", [server = &backend](const FakeRequest& r) { return bootstrap(*server, r); });
}

// Builds one request per wanted section and lets the backend's own routes answer it, so a section
// can't differ from the single request. The answers are worked out one after the other, in the
// order the names were sent.
FakeAnswer FakeCatalogue::bootstrap(const FakeBackend& backend, const FakeRequest& request)
{
    // Maps a section name to the method and path behind it. The paths have to match routes
    // registered in `install` or on the backend itself, as the key route is.
    static const std::map<std::string, std::pair<QByteArray, QString>> kSections {
        {"ed25519_pub", {"GET", QStringLiteral("/ed25519.pub")}},
        {"user", {"POST", QStringLiteral("/user")}},
        {"member", {"GET", QStringLiteral("/member")}},
        {"bonus", {"GET", QStringLiteral("/bonus")}},
        {"notices_unread", {"GET", QStringLiteral("/notices/unread-count")}},
        {"product", {"POST", QStringLiteral("/public/product")}},
        {"server", {"GET", QStringLiteral("/public/server")}},
    };
    const auto body = bodyOf(request);
    if (!body || !body->contains("sections") || !(*body)["sections"].is_array())
        return kBadBody;
    Json sections = Json::object();
    for (const Json& name : (*body)["sections"]) {
        // Names that aren't text or aren't in the table are passed over, so one unknown section
        // doesn't spoil the others.
        if (!name.is_string())
            continue;
        const auto found = kSections.find(name.get<std::string>());
        if (found == kSections.end())
            continue;
        FakeRequest single;
        single.method = found->second.first;
        single.path = QString::fromLatin1(FakeBackend::kApiPrefix) + found->second.second;
        single.rawPath = single.path.toUtf8();
        // The original headers go along because the signed-in sections need the bearer token.
        // Without a valid one, such a section carries the 401 envelope and the public ones still
        // succeed.
        single.headers = request.headers;
        single.body = found->first == "product" ? QByteArray("{}") : QByteArray();
        single.connection = request.connection;
        const FakeAnswer answer = backend.routeAnswer(single);
        // A route set to hang or to drop the connection can't be acted out inside a batch, so its
        // section is left out. A delay set on a single answer isn't carried over either.
        if (answer.kind != FakeAnswer::Kind::respond)
            continue;
        // With exceptions turned off, unreadable text gives a discarded value. That isn't an
        // object, so the next check leaves the section out.
        const Json parsed = Json::parse(answer.body.constBegin(), answer.body.constEnd(), nullptr, false);
        if (!parsed.is_object())
            continue;
        // Keeps the section's own HTTP status beside its body, as the batch itself answers with
        // 200. A name asked for twice ends up under one key.
        sections[found->first] = Json {{"status", answer.status}, {"body", parsed}};
    }
    return FakeAnswer::success(Json {{"sections", sections}});
}

// Accounts.

FakeAnswer FakeCatalogue::login(const FakeRequest& request)
{
    // `bodyOf` gives none for unusable JSON alone; missing fields pass and are caught by the
    // credential check below.
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    CatalogueAccount* owner = accountNamedIn(*body);
    // An unknown account, a guest and a wrong password get the same answer, so the client can't
    // tell which of them it was.
    if (!owner || owner->status == "guest" || text(*body, "password") != owner->password)
        return failure(401, "Invalid credentials");
    const std::string serial = text(*body, "serial").value_or("");
    // Looks for the device before attaching it, because `attachDevice` would add it and the limit
    // could no longer tell old from new. With a limit of 5 and five devices, a sixth serial is
    // refused while one of the five may sign in again.
    const bool known = std::any_of(
        owner->devices.begin(), owner->devices.end(), [&](const auto& device) { return device.serial == serial; });
    if (!known && static_cast<std::int64_t>(owner->devices.size()) >= deviceLimit)
        return failure(403, "Device limit reached: remove a device first");
    const CatalogueDevice& device = attachDevice(*owner, *body);
    const std::string token = newToken();
    // Adds a session without ending earlier ones, so tokens from previous sign-ins keep working.
    // The client sends this token as its bearer from now on.
    sessions_[token] = Session {owner->id, serial};
    return FakeAnswer::success(Json {{"id", std::to_string(device.id)}, {"token", token}}, "Login successful");
}

// Handles two kinds of sign-up. A body without address, user name and password asks for a guest
// account tied to the device serial; otherwise a full account is made, and an address must first
// be confirmed by code.
FakeAnswer FakeCatalogue::registerAccount(const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const auto email = text(*body, "email");
    const auto username = text(*body, "username");
    const auto password = text(*body, "password");
    const std::string serial = text(*body, "serial").value_or("");

    // The guest account already on this device, if any: a guest sign-up
    // gets it back, a real sign-up turns it into a full account.
    CatalogueAccount* guest = nullptr;
    // An empty serial matches no guest; otherwise all clients that send none would share one
    // account.
    for (CatalogueAccount& candidate : accounts)
        if (candidate.status == "guest" && !serial.empty())
            for (const CatalogueDevice& device : candidate.devices)
                if (device.serial == serial)
                    guest = &candidate;

    // The last step of both kinds of sign-up: attaches the device, opens a session and sends the
    // token. The device limit isn't applied here.
    const auto issue = [&](CatalogueAccount& owner, const char* message) {
        const CatalogueDevice& device = attachDevice(owner, *body);
        const std::string token = newToken();
        sessions_[token] = Session {owner.id, serial};
        return FakeAnswer::success(Json {{"id", std::to_string(device.id)}, {"token", token}}, message);
    };

    // One of the three fields is enough to make this a full sign-up, so a body with just an
    // address is told about the missing password and doesn't end up as a guest.
    if (!email && !username && !password) {
        if (serial.empty())
            return failure(400, "Device serial required");
        if (!guest) {
            CatalogueAccount account;
            account.id = nextId();
            account.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            account.status = "guest";
            account.createdAt = now();
            account.referralCode = "QV" + std::to_string(account.id);
            account.walletId = "w-" + std::to_string(account.id);
            // When set, new guests start with this membership. It is given on creation only, so a
            // guest who asks again on the same device gets the old account back with whatever time
            // is left.
            if (newGuestMembership) {
                account.expiresAt = now().addDays(newGuestMembership->days);
                account.capBytes = newGuestMembership->capBytes;
                account.monthBytes = newGuestMembership->monthBytes;
            }
            accounts.push_back(std::move(account));
            // The pointer is taken after the insertion, when the account has reached its final
            // place in the list.
            guest = &accounts.back();
        }
        return issue(*guest, "Guest account ready");
    }

    if (!password || password->empty())
        return failure(400, "Password required");
    if (!email && !username)
        return failure(400, "E-mail address or user name required");
    // A user name only has to be free, with letter case counting, and needs no code. The other
    // branch may dereference `email`, because at least one of the two was given.
    if (username) {
        for (const CatalogueAccount& other : accounts)
            if (other.username == *username)
                return failure(409, "User name already taken");
    } else {
        if (accountByEmail(*email))
            return failure(409, "E-mail address already registered");
        const auto code = text(*body, "code");
        // Sign-up by address takes two requests: the first has no code, triggers the mail and is
        // answered with 401; the client then sends the same body again with the code. No account
        // is created or changed in the first round.
        if (!code) {
            mailCode(*email);
            return failure(401, "Verification required: a code was sent to " + *email);
        }
        if (*code != kVerificationCode)
            return failure(400, "Invalid verification code");
    }

    std::optional<std::int64_t> referrer;
    // Resolved before the account is touched, so an unknown referral code leaves no half-made
    // account behind. An empty code counts as none.
    if (const auto referral = text(*body, "referrer"); referral && !referral->empty()) {
        for (const CatalogueAccount& other : accounts)
            if (upper(other.referralCode) == upper(*referral))
                referrer = other.id;
        if (!referrer)
            return failure(400, "Unknown referral code");
    }

    // Turning the guest into a full account keeps its id, and with it the remaining membership,
    // devices, wallet and open sessions.
    CatalogueAccount* owner = guest;
    if (!owner) {
        CatalogueAccount account;
        account.id = nextId();
        account.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        account.createdAt = now();
        account.referralCode = "QV" + std::to_string(account.id);
        account.walletId = "w-" + std::to_string(account.id);
        accounts.push_back(std::move(account));
        owner = &accounts.back();
    }
    owner->status = "active";
    // With a user name, an address in the same body is dropped. `deleteAccount` depends on this,
    // as it asks for a mailed code whenever an address is stored.
    owner->email = username ? std::nullopt : email;
    owner->username = username;
    owner->password = *password;
    owner->referrerId = referrer;
    return issue(*owner, "Registration successful");
}

// Sends no mail: the fixed code goes to the `onCodeMailed` callback, where a test can pick it up.
// Without a callback nothing happens, and the code is still accepted.
void FakeCatalogue::mailCode(const std::string& to) const
{
    if (onCodeMailed)
        onCodeMailed(to, kVerificationCode);
}

FakeAnswer FakeCatalogue::resetPassword(const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    // A missing address is looked up as an empty text, which ends in the same "not found" answer
    // as an unknown one.
    CatalogueAccount* owner = accountByEmail(text(*body, "email").value_or(""));
    if (!owner)
        return failure(404, "Account not found");
    const auto code = text(*body, "code");
    // The same two rounds as in sign-up: without a code it is mailed and 401 returned, and the
    // password changes in the second round only. The new password is checked after the code.
    if (!code) {
        mailCode(*owner->email);
        return failure(401, "Verification code sent to your email: verification required");
    }
    if (*code != kVerificationCode)
        return failure(400, "Invalid verification code");
    const auto password = text(*body, "password");
    if (!password || password->empty())
        return failure(400, "Password required");
    owner->password = *password;
    // A successful reset also signs the client in on its device, so no separate login is needed.
    // The device limit isn't checked on this path.
    const CatalogueDevice& device = attachDevice(*owner, *body);
    const std::string token = newToken();
    sessions_[token] = Session {owner->id, device.serial};
    return FakeAnswer::success(Json {{"token", token}, {"id", std::to_string(device.id)}}, "Password reset");
}

FakeAnswer FakeCatalogue::deleteAccount(const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    // The account is named by the body and proven by its password, so this route works without a
    // session.
    CatalogueAccount* owner = accountNamedIn(*body);
    if (!owner || text(*body, "password") != owner->password)
        return failure(401, "Invalid credentials");
    // E-mail accounts confirm by code; user-name accounts have no address.
    if (owner->email) {
        // The code is asked for after the password has matched, so a wrong password doesn't cause
        // a mail.
        const auto code = text(*body, "code");
        if (!code) {
            mailCode(*owner->email);
            return failure(401, "Verification code sent to your email: verification required");
        }
        if (*code != kVerificationCode)
            return failure(400, "Invalid verification code");
    }
    // The id is copied first because `owner` points into `accounts` and is no longer valid after
    // the last removal.
    const std::int64_t id = owner->id;
    // Ending the sessions makes tokens of this account fail with 401 from the next request on.
    // Accounts it had referred keep its id as their referrer, which is why the chain walks allow
    // for a missing account.
    std::erase_if(sessions_, [id](const auto& entry) { return entry.second.accountId == id; });
    std::erase_if(orders, [id](const auto& order) { return order.accountId == id; });
    std::erase_if(accounts, [id](const auto& candidate) { return candidate.id == id; });
    return FakeAnswer::success(Json {{"deleted", true}}, "Account deleted");
}

// Bonuses, notices and tickets.

FakeAnswer FakeCatalogue::claimBonus(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const std::string name = text(*body, "name").value_or("");
    const auto offer
        = std::find_if(bonusOffers.begin(), bonusOffers.end(), [&](const auto& entry) { return entry.first == name; });
    if (offer == bonusOffers.end())
        return failure(404, "Bonus not found");
    CatalogueAccount& owner = *account(session.accountId);
    // Worked out before anything changes, so it describes the state the client is asking about.
    const Json state = bonusMap(owner, name, offer->second);
    // Tested before "available", which is also false for a claimed bonus. The other way round, a
    // second claim would get 403 instead of 409.
    if (state["claimed"])
        return failure(409, "Bonus already claimed");
    if (!state["available"])
        return failure(403, state.value("reason", std::string("Bonus not available")));
    // Marked as claimed together with the extension, so a repeated request is refused and can't
    // add the days twice. The answer is built anew to show the changed state.
    owner.claimedBonuses.insert(name);
    extendMembership(owner, offer->second);
    return FakeAnswer::success(bonusMap(owner, name, offer->second), "Bonus claimed");
}

FakeAnswer FakeCatalogue::markRead(Session& session, const FakeRequest& request)
{
    const std::string id = request.captures.value(0).toStdString();
    // The notice must exist before it is marked; otherwise unknown ids would collect in the
    // account's read set.
    const auto notice
        = std::find_if(notices.begin(), notices.end(), [&](const Json& candidate) { return candidate["id"] == id; });
    if (notice == notices.end())
        return failure(404, "Notice not found");
    CatalogueAccount& owner = *account(session.accountId);
    // The ids form a set, so marking a notice twice has no further effect and succeeds as well.
    owner.readNotices.insert(id);
    const auto unread = std::count_if(notices.begin(), notices.end(),
        [&](const Json& candidate) { return !owner.readNotices.contains(candidate["id"].get<std::string>()); });
    return FakeAnswer::success(Json {{"id", id}, {"is_read", true}, {"unread_count", unread}});
}

FakeAnswer FakeCatalogue::publishNotice(Session& session, const FakeRequest& request)
{
    // The role is checked before the body, so others get "Forbidden" whatever they send.
    if (account(session.accountId)->role != "admin")
        return failure(403, "Forbidden");
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const auto title = text(*body, "title");
    const auto content = text(*body, "content");
    if (!title || title->empty() || !content || content->empty())
        return failure(400, "Title and content required");
    Json notice = {{"id", "n-" + std::to_string(nextId())}, {"title", *title}, {"content", *content},
        {"status", "published"}, {"created_at", iso(now())}, {"updated_at", iso(now())}};
    // Put in front because the list is sent in stored order, newest first. The id is new, so the
    // notice is unread for all accounts, the publisher's included.
    notices.insert(notices.begin(), notice);
    return FakeAnswer::success(noticeMap(notice, *account(session.accountId)), "Notice published");
}

FakeAnswer FakeCatalogue::createTicket(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const auto subject = text(*body, "subject");
    const auto content = text(*body, "content");
    if (!subject || subject->empty() || !content || content->empty())
        return failure(400, "Subject and content required");
    // Newest first, as the list is sent.
    tickets.insert(tickets.begin(),
        Json {{"id", nextId()}, {"user_id", std::to_string(session.accountId)}, {"subject", *subject},
            {"content", *content}, {"status", "open"}, {"responses", Json::array()}, {"created_at", iso(now())},
            {"updated_at", iso(now())}});
    // Copied before the callback runs. The callback may change the tickets, for example through
    // `addSupportReply`, and the answer should still show the ticket as it was created.
    const Json created = tickets.front();
    if (onTicketMessage)
        onTicketMessage(created["id"].get<std::int64_t>());
    return FakeAnswer::success(created, "Ticket created");
}

FakeAnswer FakeCatalogue::replyToTicket(Session& session, const FakeRequest& request)
{
    bool numeric = false;
    const qlonglong id = request.captures.value(0).toLongLong(&numeric);
    // Somebody else's ticket gives the same 404 as one that doesn't exist. An id that isn't a
    // number matches nothing.
    const auto ticket = std::find_if(tickets.begin(), tickets.end(), [&](const Json& candidate) {
        return numeric && candidate["id"] == id && candidate["user_id"] == std::to_string(session.accountId);
    });
    if (ticket == tickets.end())
        return failure(404, "Ticket not found");
    // Checked before the body, so a closed ticket is reported even when the response is missing.
    if ((*ticket)["status"] == "closed")
        return failure(409, "Ticket is closed");
    const auto body = bodyOf(request);
    // Unreadable JSON and a missing response are treated alike here, with the answer "Response
    // required" and not `kBadBody`.
    const auto response = body ? text(*body, "response") : std::nullopt;
    if (!response || response->empty())
        return failure(400, "Response required");
    (*ticket)["responses"].push_back(Json {{"from", "user"}, {"time", iso(now())}, {"txt", *response}});
    (*ticket)["status"] = "user_responded";
    (*ticket)["updated_at"] = iso(now());
    // Taken as a copy because the callback may change `tickets`, after which the iterator might no
    // longer be valid. The answer therefore shows the ticket before a support reply given from
    // inside the callback.
    const Json answered = *ticket;
    if (onTicketMessage)
        onTicketMessage(answered["id"].get<std::int64_t>());
    return FakeAnswer::success(answered, "Reply sent");
}

// Lets a test answer as the support side; false when there is no such ticket. It doesn't call
// `onTicketMessage`, so calling it from that callback doesn't loop.
bool FakeCatalogue::addSupportReply(std::int64_t ticketId, const std::string& text)
{
    const auto ticket = std::find_if(
        tickets.begin(), tickets.end(), [&](const Json& candidate) { return candidate["id"] == ticketId; });
    if (ticket == tickets.end())
        return false;
    (*ticket)["responses"].push_back(Json {{"from", "support"}, {"time", iso(now())}, {"txt", text}});
    (*ticket)["status"] = "admin_responded";
    (*ticket)["updated_at"] = iso(now());
    return true;
}

// Orders, payments, subscriptions.

FakeAnswer FakeCatalogue::createOrder(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const std::string productId = text(*body, "product_id").value_or("");
    // -1 marks an unknown product, so a product priced at 0 can still be ordered.
    if (productPrice(productId) < 0)
        return failure(404, "Product not found");
    const auto amount = body->find("amount");
    // The type is tested first because reading a number from a text would throw. Whole amounts
    // from 1 to 12 are accepted; 0, 13, 1.5 and "3" are refused.
    if (amount == body->end() || !amount->is_number_integer() || amount->get<std::int64_t>() < 1
        || amount->get<std::int64_t>() > 12)
        return failure(400, "Invalid amount");
    // An order starts as "pending", the one state in which `createPayment` accepts it. Nothing is
    // granted until it is completed.
    orders.push_back(CatalogueOrder {"ord-" + std::to_string(nextId()), session.accountId, productId,
        amount->get<std::int64_t>(), "pending", now(), now()});
    return FakeAnswer::success(orderMap(orders.back()), "Order created");
}

FakeAnswer FakeCatalogue::cancelOrder(Session& session, const FakeRequest& request)
{
    const std::string id = request.captures.value(0).toStdString();
    for (CatalogueOrder& order : orders)
        if (order.id == id && order.accountId == session.accountId) {
            // A completed order has already extended the membership and paid commissions, and
            // cancelling undoes neither, so it is refused. Cancelling a cancelled order succeeds
            // again.
            if (order.status == "completed")
                return failure(409, "A completed order cannot be cancelled");
            order.status = "cancelled";
            order.updatedAt = now();
            return FakeAnswer::success(Json {{"id", id}, {"status", order.status}}, "Order cancelled");
        }
    return failure(404, "Order not found");
}

// Changes nothing despite its PUT route: it reports the order as it stands, so a client can ask
// repeatedly until the status becomes "completed".
FakeAnswer FakeCatalogue::confirmOrder(Session& session, const FakeRequest& request)
{
    const std::string id = request.captures.value(0).toStdString();
    for (const CatalogueOrder& order : orders)
        if (order.id == id && order.accountId == session.accountId)
            return FakeAnswer::success(orderMap(order));
    return failure(404, "Order not found");
}

FakeAnswer FakeCatalogue::submitRating(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const auto stars = body->find("stars");
    // Checks the type before the range, since reading a number from another type would throw.
    if (stars == body->end() || !stars->is_number_integer() || stars->get<int>() < 1 || stars->get<int>() > 5)
        return failure(400, "Stars must be 1 to 5");
    CatalogueAccount& owner = *account(session.accountId);
    // The first rating sets the creation time; later ones replace the stars and move the update
    // time only.
    if (!owner.stars)
        owner.ratedAt = now();
    owner.stars = stars->get<std::int64_t>();
    owner.ratingUpdatedAt = now();
    return FakeAnswer::success(
        Json {{"stars", *owner.stars}, {"created_at", iso(owner.ratedAt)}, {"updated_at", iso(owner.ratingUpdatedAt)}},
        "Thanks for your rating");
}

FakeAnswer FakeCatalogue::removeDevice(Session& session, const FakeRequest& request)
{
    const std::string serial = request.captures.value(0).toStdString();
    CatalogueAccount& owner = *account(session.accountId);
    const auto removed = std::erase_if(owner.devices, [&](const auto& device) { return device.serial == serial; });
    if (removed == 0)
        return failure(404, "Device not found");
    // The sessions opened with this serial end too, and the caller's own may be among them.
    // `session` must therefore not be used after this removal.
    const std::int64_t id = owner.id;
    std::erase_if(
        sessions_, [&](const auto& entry) { return entry.second.accountId == id && entry.second.serial == serial; });
    return FakeAnswer::success(Json {{"serial", serial}}, "Device removed");
}

// Collects the referred accounts level by level: level 0 holds those the owner referred, level 1
// those referred by them, and so on. Statistics about the owner are added to the same answer.
FakeAnswer FakeCatalogue::downline(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    std::int64_t depth = 3;
    if (const auto it = body->find("depth"); it != body->end()) {
        if (!it->is_number_integer())
            return failure(400, "Invalid depth");
        // Depths outside the range are moved to its ends and not refused: 0 becomes 1 and 9
        // becomes 5. Without the member, three levels are sent.
        depth = std::clamp<std::int64_t>(it->get<std::int64_t>(), 1, 5);
    }
    Json levels = Json::array();
    // Holds the ids one level up. Starting with the owner alone makes the first pass find the
    // direct referrals.
    std::set<std::int64_t> previous = {session.accountId};
    std::int64_t total = 0;
    std::int64_t active = 0;
    std::int64_t direct = 0;
    for (std::int64_t level = 0; level < depth; ++level) {
        Json members = Json::array();
        std::set<std::int64_t> current;
        for (const CatalogueAccount& candidate : accounts)
            if (candidate.referrerId && previous.contains(*candidate.referrerId)) {
                members.push_back(referralMember(candidate));
                current.insert(candidate.id);
                ++total;
                if (members.back()["status"] == "active")
                    ++active;
            }
        if (level == 0)
            direct = static_cast<std::int64_t>(members.size());
        // A level without members is still sent as an empty list, so the answer has exactly
        // `depth` levels.
        levels.push_back(std::move(members));
        previous = std::move(current);
    }

    // The referral statistics travel with the downline.
    const CatalogueAccount& owner = *account(session.accountId);
    std::int64_t earned = 0;
    for (const Json& commission : owner.commissions)
        earned += commission["amount"].get<std::int64_t>();
    const Json& requirements = rule["referral_requirements"];
    const auto tierCount = static_cast<std::int64_t>(requirements.size());
    // Also guards the index below: `requirements` has an entry for tiers under `tierCount` only.
    const bool topTier = owner.tier >= tierCount;
    // With requirements [0, 5, 20], an owner in tier 1 with 2 direct referrals needs 5 - 2 = 3
    // more. More referrals than required give 0 and no negative number.
    const std::int64_t toNext
        = topTier ? 0 : std::max<std::int64_t>(0, requirements[std::size_t(owner.tier)].get<std::int64_t>() - direct);
    // The rate is the share of referred accounts with a running membership, 2 of 8 giving 0.25.
    // Without referrals it is set to 0 to avoid dividing by zero.
    return FakeAnswer::success(Json {{"levels", depth}, {"downline", levels}, {"total_referrals", total},
        {"active_referrals", active}, {"total_earned", earned}, {"pending_rewards", owner.clearingBalance},
        {"current_tier", std::to_string(owner.tier)}, {"next_tier", topTier ? "" : std::to_string(owner.tier + 1)},
        {"referrals_to_next_tier", toNext}, {"conversion_rate", total > 0 ? double(active) / double(total) : 0.0}});
}

FakeAnswer FakeCatalogue::withdraw(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    // An Alipay payout (CNY) has no address, city or postal code.
    const std::string currency = text(*body, "target_currency").value_or("");
    const bool alipay = currency == "CNY";
    for (const char* key : {"name", "account", "address", "city", "post", "target_currency"}) {
        const bool optional = alipay
            && (std::string_view(key) == "address" || std::string_view(key) == "city"
                || std::string_view(key) == "post");
        // The first missing or empty field ends the check, and its key is named in the message.
        if (!optional && text(*body, key).value_or("").empty())
            return failure(400, std::string("Missing bank details: ") + key);
    }
    const Json& supported = rule["supported_currencies"];
    if (std::find(supported.begin(), supported.end(), currency) == supported.end())
        return failure(400, "Unsupported currency: " + currency);
    CatalogueAccount& owner = *account(session.accountId);
    // The same calculation as in `walletMap`, so the sum withdrawn is the one the client was
    // shown.
    const std::int64_t available = std::max<std::int64_t>(0, owner.balance - owner.clearingBalance);
    if (available < rule["min_withdraw_config"].get<std::int64_t>())
        return failure(400, "Available balance is below the minimum withdrawal");
    const std::int64_t fee = rule["withdrawal_fee_config"].get<std::int64_t>();
    // The whole available balance leaves; clearing money stays.
    owner.balance -= available;
    // Takes the balance after the whole available sum has left: 1500 with 500 clearing pays out
    // 1000 and keeps 500. The entry stays "pending", since nothing here carries the transfer
    // further.
    Json transaction = {{"id", "t-" + std::to_string(nextId())}, {"type", "debit"}, {"reason", "withdrawal"},
        {"amount", available}, {"fee", fee}, {"status", "pending"}, {"currency", owner.currency},
        {"target_currency", currency}, {"description", "Withdrawal to bank account"}, {"created_at", iso(now())}};
    owner.transactions.push_back(transaction);
    return FakeAnswer::success(Json {{"id", transaction["id"]}, {"status", "pending"}, {"amount", available},
                                   {"fee", fee}, {"target_currency", currency}},
        "Withdrawal requested");
}

FakeAnswer FakeCatalogue::subscribe(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const std::string plan = text(*body, "plan_name").value_or("");
    // The plans are the keys of this table, so adding one there makes it available here.
    if (!rule["subscription_price_ids"].contains(plan))
        return failure(400, "Unknown plan: " + plan);
    // One number serves both ids, which makes the pair easy to match: 7 gives "sub_7" and "pi_7".
    const std::int64_t number = nextId();
    subscriptions.push_back(CatalogueSubscription {"sub_" + std::to_string(number), "pi_" + std::to_string(number),
        session.accountId, plan, "requires_payment_method"});
    const CatalogueSubscription& created = subscriptions.back();
    return FakeAnswer::success(Json {{"status", created.status}, {"subscription_id", created.id},
                                   {"payment_intent_id", created.paymentIntentId}, {"pk", kPublishableKey}},
        "Subscription created");
}

FakeAnswer FakeCatalogue::subscriptionStatus(Session& session, const FakeRequest& request)
{
    const std::string id = request.captures.value(0).toStdString();
    // Accepts either of the two ids, but only for the account that made the subscription.
    for (const CatalogueSubscription& subscription : subscriptions)
        if (subscription.accountId == session.accountId
            && (subscription.id == id || subscription.paymentIntentId == id))
            return FakeAnswer::success(Json {{"status", subscription.status}, {"subscription_id", subscription.id}});
    return failure(404, "Subscription not found");
}

FakeAnswer FakeCatalogue::confirmSubscription(Session& session, const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const std::string id = text(*body, "subscription_id").value_or("");
    // Both ids have to belong to the same subscription, and that to the caller; otherwise the
    // answer is 404.
    for (CatalogueSubscription& subscription : subscriptions)
        if (subscription.id == id && subscription.accountId == session.accountId
            && subscription.paymentIntentId == text(*body, "payment_intent_id").value_or("")) {
            // For a card the token must be present, but it isn't looked up in `cardTokens` or used
            // up, unlike in `createPayment`.
            if (text(*body, "method") == "card" && !text(*body, "token"))
                return failure(400, "Card token required");
            // Confirming again repeats the answer without adding another period.
            if (subscription.status != "succeeded") {
                subscription.status = "succeeded";
                // The plan is tied to a product by name. If no product has that name, the
                // subscription becomes active without extending the membership.
                for (const Json& product : products)
                    if (product["name"] == subscription.planName)
                        extendMembership(*account(session.accountId), product["period"].get<double>());
                account(session.accountId)->paid = true;
            }
            return FakeAnswer::success(
                Json {{"status", subscription.status}, {"subscription_id", subscription.id}}, "Subscription active");
        }
    return failure(404, "Subscription not found");
}

// Checks the order, method, promo code and card token before any money moves, then settles the
// payment at once or leaves it pending for its page. `origin` is the address the payment page is
// reached at.
FakeAnswer FakeCatalogue::createPayment(Session& session, const FakeRequest& request, const QString& origin)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    const std::string orderId = text(*body, "id").value_or("");
    const auto order = std::find_if(orders.begin(), orders.end(), [&](const CatalogueOrder& candidate) {
        return candidate.id == orderId && candidate.accountId == session.accountId;
    });
    if (order == orders.end())
        return failure(404, "Order not found");
    // Keeps a completed or cancelled order from being paid.
    if (order->status != "pending")
        return failure(409, "Order is not awaiting payment");
    const std::string method = text(*body, "method").value_or("");
    if (std::find(paymentMethods.begin(), paymentMethods.end(), method) == paymentMethods.end())
        return failure(400, "Validation error: method must be one of the order's payment methods");
    // Stays 0 without a promo code, which the code below takes as full price and no cashback.
    std::int64_t percent = 0;
    if (const auto promo = text(*body, "promo_code")) {
        // Letter case in the client's code doesn't matter, as it is converted to match the
        // upper-case keys.
        const auto it = promoCodes.find(upper(*promo));
        if (it == promoCodes.end())
            return failure(400, "BadRequest: invalid promo code");
        if (method == "balance")
            return failure(400, "BadRequest: promo code cannot be used with wallet balance");
        percent = it->second;
    }
    // The unit price times the amount: 999 for 3 units is 2997.
    const std::int64_t price = productPrice(order->productId) * order->amount;
    // A full discount leaves nothing to pay, by any method.
    const bool free = percent >= 100;
    const std::optional<std::string> token = text(*body, "token");
    // A token pays once: it is removed on use, so sending it again is declined. With a full
    // discount the card isn't needed and the token isn't touched.
    if (method == "card" && !free) {
        if (!token)
            return failure(400, "Card token required");
        if (!cardTokens.contains(*token))
            return failure(402, "Your card was declined");
        cardTokens.erase(*token);
    }

    CatalogueAccount& owner = *account(session.accountId);
    CataloguePayment payment {nextId(), order->id, method, "pending", 0, price, percent, 0};
    // A partial discount doesn't lower the charge but comes back to the wallet afterwards. Adding
    // 50 rounds to the nearest unit: 15 percent of 999 is (14985 + 50) / 100 = 150.
    if (percent > 0 && percent < 100)
        payment.cashback = (price * percent + 50) / 100;
    Json answer = {{"id", payment.id}};
    if (free) {
        settlePayment(payment, "succeeded");
    } else if (method == "balance") {
        // Money still clearing can't be spent. The refusal comes before the payment is stored, so
        // the order stays pending and another method can be tried.
        if (std::max<std::int64_t>(0, owner.balance - owner.clearingBalance) < price)
            return failure(400, "insufficient balance");
        owner.balance -= price;
        owner.transactions.push_back(
            Json {{"id", "t-" + std::to_string(nextId())}, {"type", "debit"}, {"reason", "purchase"}, {"amount", price},
                {"reference", "order:" + order->id + ",product:" + order->productId}, {"status", "completed"},
                {"description", "Order " + order->id}, {"created_at", iso(now())}});
        // The price was taken beforehand, so cashback or commissions from settling are added to
        // the reduced balance.
        settlePayment(payment, "succeeded");
    } else if (method == "card" && !cardPaymentRedirects) {
        settlePayment(payment, "succeeded");
    } else {
        // A code payment (or a scripted card check): paid on its page.
        payment.pendingLeft = method == "card" ? pendingConfirmations : -1;
        // The address leads to the "/pay/{id}" route from `install`; opening it settles the
        // payment.
        const std::string url = origin.toStdString() + "/pay/" + std::to_string(payment.id);
        answer["redirect_url"] = url;
        if (onPaymentPage)
            onPaymentPage(method, url);
    }
    // Stored after settling, because the list receives a copy: storing it earlier would keep the
    // status "pending" there.
    payments.push_back(payment);
    answer["status"] = payment.status;
    answer["promo_discount"] = percent;
    answer["amount"] = price;
    answer["currency"] = owner.currency;
    return FakeAnswer::success(answer, "Payment created");
}

// The one way a payment ends. Any status can be set, but only "succeeded" and "completed" also
// complete the order; another one, such as "failed", is just recorded.
void FakeCatalogue::settlePayment(CataloguePayment& payment, const std::string& status)
{
    payment.status = status;
    payment.pendingLeft = 0;
    if (status != "succeeded" && status != "completed")
        return;
    const auto order = std::find_if(
        orders.begin(), orders.end(), [&](const CatalogueOrder& candidate) { return candidate.id == payment.orderId; });
    // If a different payment has already completed the order, this one keeps its status but grants
    // no time and no cashback.
    if (order == orders.end() || order->status == "completed")
        return;
    completeOrder(*order);
    CatalogueAccount* buyer = account(order->accountId);
    // The cashback goes straight to the available balance, without the clearing time commissions
    // have.
    if (buyer && payment.cashback > 0) {
        buyer->balance += payment.cashback;
        buyer->transactions.push_back(Json {{"id", "t-" + std::to_string(nextId())}, {"type", "credit"},
            {"reason", "promo_cashback"}, {"amount", payment.cashback}, {"status", "completed"},
            {"description", "Promo cashback " + order->id}, {"created_at", iso(now())}});
    }
}

// Tells whether the payment exists, not whether this call settled it. One that has already ended,
// even as failed, keeps its status.
bool FakeCatalogue::payPayment(std::int64_t paymentId)
{
    for (CataloguePayment& payment : payments)
        if (payment.id == paymentId) {
            if (payment.status == "pending")
                settlePayment(payment, "succeeded");
            return true;
        }
    return false;
}

FakeAnswer FakeCatalogue::confirmPayment(Session& session, const FakeRequest& request)
{
    bool numeric = false;
    const qlonglong id = request.captures.value(0).toLongLong(&numeric);
    for (CataloguePayment& payment : payments) {
        if (!numeric || payment.id != id)
            continue;
        // Ownership is checked through the order the payment belongs to. A payment of another
        // account, or one whose order is gone, leaves the loop and gets the 404.
        const auto order = std::find_if(orders.begin(), orders.end(),
            [&](const CatalogueOrder& candidate) { return candidate.id == payment.orderId; });
        if (order == orders.end() || order->accountId != session.accountId)
            break;
        // A scripted status takes precedence over the countdown, but applies to pending payments
        // only. Otherwise `pendingLeft` counts the polls still answered "pending": with 2, the
        // first two stay pending and the third settles. The -1 of a code payment is left out, so
        // polling doesn't pay it; its page does.
        if (scriptedConfirmStatus) {
            if (payment.status == "pending")
                settlePayment(payment, *scriptedConfirmStatus);
        } else if (payment.status == "pending" && payment.pendingLeft >= 0) {
            if (payment.pendingLeft > 0)
                --payment.pendingLeft;
            else
                settlePayment(payment, "succeeded");
        }
        return FakeAnswer::success(
            Json {{"id", payment.id}, {"status", payment.status}, {"order_id", payment.orderId}});
    }
    return failure(404, "Payment not found");
}

FakeAnswer FakeCatalogue::checkPromo(const FakeRequest& request)
{
    const auto body = bodyOf(request);
    if (!body)
        return kBadBody;
    // Checking a code doesn't use it up. The code is sent back in upper case, and "discount" is
    // the percentage `createPayment` applies.
    const std::string code = upper(text(*body, "code").value_or(""));
    const auto it = promoCodes.find(code);
    if (it == promoCodes.end())
        return failure(404, "Invalid promotion code");
    return FakeAnswer::success(Json {{"code", code}, {"discount", it->second}, {"currency", "AUD"}});
}

} // namespace fakes
