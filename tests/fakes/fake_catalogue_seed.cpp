// The catalogue's starting data and the tunnel configuration it hands out.

#include "fakes/fake_catalogue.h"

#include <QByteArray>

namespace fakes {

namespace {

// Converts to UTC before formatting, so the text ends in "Z" and carries milliseconds whatever
// time zone the clock's value was in.
QString iso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// One row of the server table. It holds only literals and a flag, so the table can be constexpr;
// seed() adds the id, the host name and the dates.
struct ServerSeed {
    const char* zone;
    const char* city;
    const char* country;
    bool premium;
    const char* status;
};

// Several servers in some zones, one under maintenance.
constexpr ServerSeed kServers[] = {
    {"JP", "Tokyo", "Japan", false, "active"},
    {"JP", "Osaka", "Japan", false, "active"},
    {"SG", "Singapore", "Singapore", false, "active"},
    {"HK", "Hong Kong", "Hong Kong", false, "active"},
    {"US", "Los Angeles", "United States", false, "active"},
    {"US", "New York", "United States", true, "active"},
    {"GB", "London", "United Kingdom", false, "active"},
    {"DE", "Frankfurt", "Germany", false, "active"},
    {"AU", "Sydney", "Australia", false, "active"},
    {"CA", "Toronto", "Canada", true, "maintenance"},
};

// One row of the product table. An empty originalPrice means the product has no higher price to
// compare with. Where one is set it is the monthly price times the months: 2997 is 3 x 999 for
// Quarterly, 23976 is 24 x 999 for Two-Year.
struct ProductSeed {
    const char* id;
    const char* name;
    std::int64_t price;
    std::optional<std::int64_t> originalPrice;
    double period;
};

// The LL suffix makes products such as 200 * kGiB 64-bit; they would overflow a 32-bit int.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

} // namespace

// Fills the whole in-memory state. Servers and products are appended to while the other lists are
// assigned, so it expects those two to be empty: a second call would list each of them twice. It
// reads pendingConfirmations for the seeded payment, so that member needs its value beforehand.
void FakeCatalogue::seed()
{
    // The clock is read once and every date below is an offset from it, so the gaps between seeded
    // dates stay exact and a test with a fixed clock gets the same data on each run.
    const QDateTime start = now();
    const auto daysAgo = [&](int days) { return start.addDays(-days); };

    // Ids run from 1 in table order. They end up in the tunnel tags too, so inserting a row in the
    // middle of kServers renames the nodes after it.
    int serverId = 1;
    int perZone = 0;
    std::string lastZone;
    for (const ServerSeed& seed : kServers) {
        // Counts servers within a run of equal zones: Tokyo gets 1, Osaka 2, then Singapore starts
        // again at 1. Rows of one zone must therefore stay next to each other in kServers, or two
        // servers would get the same host name. The comparison is by text, as lastZone is a
        // std::string.
        perZone = seed.zone == lastZone ? perZone + 1 : 1;
        lastZone = seed.zone;
        std::string zone = seed.zone;
        std::string host = zone + std::to_string(perZone) + ".nodes.quorval.test";
        // Gives "jp1.nodes.quorval.test" for the first Japanese server. The cast to unsigned char
        // is needed because std::tolower is undefined for negative char values.
        for (char& c : host)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The "zone" field keeps its upper-case code while "addr" is lower case; nodePorts is
        // later searched with "addr" exactly as stored here.
        servers.push_back(Json {{"id", serverId++}, {"zone", seed.zone}, {"addr", host}, {"city", seed.city},
            {"country", seed.country}, {"status", seed.status}, {"premium", seed.premium},
            {"created_at", iso(daysAgo(400)).toStdString()}, {"updated_at", iso(daysAgo(3)).toStdString()}});
    }

    const ProductSeed productSeeds[] = {
        {"p-daily", "Daily", 199, std::nullopt, 1},
        {"p-monthly", "Monthly", 999, std::nullopt, 30},
        {"p-quarterly", "Quarterly", 2699, 2997, 90},
        {"p-semiannual", "Semi-Annual", 4999, 5994, 180},
        {"p-annual", "Annual", 8999, 11988, 365},
        {"p-twoyear", "Two-Year", 15999, 23976, 730},
    };
    for (const ProductSeed& seed : productSeeds) {
        Json product = {{"id", seed.id}, {"name", seed.name}, {"price", seed.price}};
        // The key is present even without an original price, then with a JSON null, so a client
        // meets both forms.
        product["original_price"] = seed.originalPrice ? Json(*seed.originalPrice) : Json(nullptr);
        product["period"] = seed.period;
        product["status"] = "active";
        product["created_at"] = iso(daysAgo(300)).toStdString();
        product["updated_at"] = iso(daysAgo(20)).toStdString();
        products.push_back(std::move(product));
    }

    bonusOffers = {{"welcome_bonus", 3}, {"refer_bonus", 7}, {"share_bonus", 1}};
    promoCodes = {{"WELCOM10", 10}, {"SPRING25", 25}, {"FREEPASS", 100}};

    // Sets what the seeded accounts have in common. Whatever a caller leaves alone keeps the
    // struct's defaults: an active user of tier 1 with an empty wallet and an invalid expiresAt,
    // which stands for a membership never bought.
    const auto makeAccount = [&](std::int64_t id, const char* uuid, int createdDaysAgo) {
        CatalogueAccount account;
        account.id = id;
        account.uuid = uuid;
        account.createdAt = daysAgo(createdDaysAgo);
        // Account 1003 gets "QV1003", for example; the demo account replaces its code with a fixed
        // one below.
        account.referralCode = "QV" + std::to_string(id);
        account.walletId = "w-" + std::to_string(id);
        return account;
    };

    // The demo account: a running membership with usage, a wallet with
    // money, commissions and a referral tree below it.
    CatalogueAccount demo = makeAccount(1001, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e01", 240);
    demo.email = kDemoEmail;
    demo.password = kDemoPassword;
    demo.referralCode = "DEMO2026";
    demo.tier = 2;
    demo.expiresAt = start.addDays(45);
    demo.paid = true;
    demo.monthBytes = 37 * kGiB;
    demo.capBytes = 200 * kGiB;
    demo.claimedBonuses = {"welcome_bonus"};
    demo.stars = 5;
    demo.ratedAt = daysAgo(60);
    demo.ratingUpdatedAt = daysAgo(60);
    // In cents, so 864.50 in the wallet's currency. The amount is set by itself and is not the sum
    // of the transactions below. It lies above the rule's min_withdraw_config of 50000.
    demo.balance = 86'450;
    demo.clearingBalance = 4'200;
    demo.devices.push_back(
        {101, "Office PC", "demo-serial-office", "Windows 11 Pro", "203.0.113.24", daysAgo(200), daysAgo(2)});
    demo.devices.push_back(
        {102, "Laptop", "demo-serial-laptop", "Windows 10 Home", "198.51.100.7", daysAgo(90), daysAgo(9)});

    CatalogueAccount admin = makeAccount(1002, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e02", 500);
    admin.email = kAdminEmail;
    admin.password = kAdminPassword;
    admin.role = "admin";
    admin.expiresAt = start.addDays(365);
    admin.paid = true;
    admin.capBytes = 500 * kGiB;

    CatalogueAccount mika = makeAccount(1003, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e03", 120);
    // This account has a user name and no e-mail, so a lookup by e-mail cannot find it.
    mika.username = kUsernameAccount;
    mika.password = kUsernamePassword;
    mika.referrerId = demo.id;
    // A lapsed membership: paid stays true while the expiry is in the past. It agrees with order
    // ord-3004, a 30-day product bought 33 days ago, which ran out 3 days ago.
    mika.expiresAt = daysAgo(3);
    mika.paid = true;
    mika.capBytes = 200 * kGiB;

    CatalogueAccount noor = makeAccount(1004, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e04", 70);
    noor.email = "noor@quorval.test";
    noor.password = "noor-pass-1";
    noor.referrerId = demo.id;
    noor.expiresAt = start.addDays(300);
    noor.paid = true;
    noor.capBytes = 200 * kGiB;

    CatalogueAccount lee = makeAccount(1005, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e05", 20);
    lee.email = "lee@quorval.test";
    lee.password = "lee-pass-1";
    // Referred by mika, who was referred by the demo account, so lee sits two levels below demo.
    // That is why commission 9003 has distance 2.
    lee.referrerId = mika.id;
    lee.expiresAt = start.addDays(25);
    lee.paid = true;
    lee.capBytes = 200 * kGiB;

    CatalogueAccount guest = makeAccount(1006, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e06", 5);
    // A guest has neither e-mail, user name nor password, and no expiry either; its device is what
    // sets it apart.
    guest.status = "guest";
    guest.devices.push_back(
        {103, "Guest PC", "guest-serial-0001", "Windows 11 Home", "192.0.2.55", daysAgo(5), daysAgo(1)});

    // Commissions the demo account earned from its referrals' purchases.
    const auto commission = [&](std::int64_t id, std::int64_t source, std::int64_t amount, int distance, int ago) {
        // The beneficiary is fixed to the demo account; only the source, the buyer below it in the
        // tree, varies.
        return Json {{"id", id}, {"aff_id", demo.id}, {"src_id", source}, {"amount", amount}, {"distance", distance},
            {"created_at", iso(daysAgo(ago)).toStdString()}};
    };
    demo.commissions = {commission(9001, mika.id, 1800, 1, 110), commission(9002, noor.id, 3000, 1, 65),
        commission(9003, lee.id, 250, 2, 18), commission(9004, noor.id, 1800, 1, 4)};
    // Oldest first: the wallet's list comes newest first.
    const auto transaction
        = [&](const char* id, const char* type, const char* reason, std::int64_t amount, const char* status, int ago) {
              return Json {{"id", id}, {"type", type}, {"reason", reason}, {"amount", amount}, {"status", status},
                  {"created_at", iso(daysAgo(ago)).toStdString()}};
          };
    // The two "completed" commission entries and the "clearing" one mirror commissions 9001, 9002
    // and 9003 in amount and age. Change them together to keep the wallet and the commission list
    // in agreement.
    demo.transactions = {
        transaction("t-7001", "credit", "commission", 1800, "completed", 110),
        transaction("t-7002", "credit", "commission", 3000, "completed", 65),
        transaction("t-7003", "debit", "purchase", 999, "completed", 46),
        transaction("t-7004", "credit", "promo_cashback", 900, "completed", 30),
        transaction("t-7005", "credit", "commission", 250, "clearing", 18),
        transaction("t-7006", "debit", "commission_reversal", 150, "completed", 9),
        transaction("t-7007", "credit", "deposit", 2000, "completed", 4),
    };
    // Index 2 is t-7003, the purchase made 46 days ago like order ord-3002. An entry inserted
    // before it would move this reference to another transaction.
    demo.transactions[2]["reference"] = "order:ord-3002,product:p-quarterly";

    // Over its monthly cap: only some countries stay open to it.
    CatalogueAccount capped = makeAccount(1007, "6f1d0c9e-3b1a-4c55-9f7e-1a2b3c4d5e07", 60);
    capped.email = kOverQuotaEmail;
    capped.password = "capped-pass-1";
    capped.expiresAt = start.addDays(20);
    capped.paid = true;
    capped.capBytes = 50 * kGiB;
    // One GiB above the cap of 50, which puts the account over its quota while its membership
    // still runs.
    capped.monthBytes = 51 * kGiB;
    // These are zone codes as in the servers' "zone" field, not country names.
    capped.allowedCountries = {"US", "DE"};

    // The accounts are copied here. Later changes to the local variables no longer reach the
    // state, though reading their ids below is still fine. The demo account must stay first, as
    // accounts[0] is used for it further down.
    accounts = {demo, admin, mika, noor, lee, guest, capped};

    // Each seeded order is for an amount of 1 and was last updated when it was created.
    const auto order = [&](const char* id, std::int64_t accountId, const char* productId, const char* status, int ago) {
        return CatalogueOrder {id, accountId, productId, 1, status, daysAgo(ago), daysAgo(ago)};
    };
    orders = {order("ord-3001", demo.id, "p-annual", "completed", 320),
        order("ord-3002", demo.id, "p-quarterly", "completed", 46),
        order("ord-3003", demo.id, "p-monthly", "pending", 1),
        order("ord-3004", mika.id, "p-monthly", "completed", 33)};

    // A card payment of the pending order still being processed, and a
    // monthly subscription already paid.
    payments = {CataloguePayment {6001, "ord-3003", "card", "pending", pendingConfirmations, 999, 0}};
    // The plan is given by the product's name, "Monthly", not by its id "p-monthly".
    subscriptions = {CatalogueSubscription {"sub_2001", "pi_2001", demo.id, "Monthly", "succeeded"}};

    const auto notice = [&](const char* id, const char* title, const char* content, int ago) {
        return Json {{"id", id}, {"title", title}, {"content", content}, {"status", "published"},
            {"created_at", iso(daysAgo(ago)).toStdString()}, {"updated_at", iso(daysAgo(ago)).toStdString()}};
    };
    notices = {notice("n-301", "New servers in Osaka", "Two new servers in Osaka are now part of Smart Selection.", 2),
        notice("n-302", "Scheduled maintenance in Toronto",
            "The Toronto server is down for maintenance this week; traffic moves to other zones.", 6),
        notice("n-303", "Welcome to Quorval", "Thanks for joining. Your first three days are on us.", 40)};
    // Written through the list because demo has already been copied into it. The other two notices
    // stay unread for this account.
    accounts[0].readNotices = {"n-303"};

    const auto reply = [&](const char* from, int hoursAgo, const char* text) {
        // The age is in hours so that replies can fall between a ticket's dates: 30 becomes 108000
        // seconds before the start.
        return Json {{"from", from}, {"time", iso(start.addSecs(-3600LL * hoursAgo)).toStdString()}, {"txt", text}};
    };
    // "user_id" is the account id as text, although accounts hold it as a number. Each ticket's
    // "updated_at" matches its last reply: 20 hours ago for 4001, and 24 * 300 hours, or 300 days,
    // for 4002.
    tickets = {
        Json {{"id", 4001}, {"user_id", std::to_string(demo.id)}, {"subject", "Slow speeds in the evening"},
            {"content", "Connections to Tokyo slow down after 8 pm local time."}, {"status", "admin_responded"},
            {"responses",
                Json::array({reply("user", 30, "It happens every day this week."),
                    reply("support", 20, "Thanks. Please try the Osaka servers while we add capacity.")})},
            {"created_at", iso(start.addSecs(-3600LL * 31)).toStdString()},
            {"updated_at", iso(start.addSecs(-3600LL * 20)).toStdString()}},
        Json {{"id", 4002}, {"user_id", std::to_string(demo.id)}, {"subject", "Invoice for my annual plan"},
            {"content", "Could you send an invoice for order ord-3001?"}, {"status", "closed"},
            {"responses", Json::array({reply("support", 24 * 300, "Sent to your e-mail address.")})},
            {"created_at", iso(daysAgo(301)).toStdString()}, {"updated_at", iso(daysAgo(300)).toStdString()}},
    };
    // The administrator's own tickets show every status, one the app does
    // not know among them.
    const auto adminTicket = [&](std::int64_t id, const char* subject, const char* status, int hoursAgo,
                                 Json responses) {
        return Json {{"id", id}, {"user_id", std::to_string(admin.id)}, {"subject", subject},
            {"content", std::string(subject) + ". Details follow in the thread."}, {"status", status},
            {"responses", std::move(responses)}, {"created_at", iso(start.addSecs(-3600LL * hoursAgo)).toStdString()},
            {"updated_at", iso(start.addSecs(-3600LL * hoursAgo)).toStdString()}};
    };
    tickets.push_back(adminTicket(4101, "Payment page does not load", "admin_responded", 5,
        Json::array({reply("support", 2, "Fixed on our side; please try again.")})));
    // Json::array() gives an empty list, so "responses" is [] for a ticket without replies rather
    // than null.
    tickets.push_back(adminTicket(4102, "New device cannot sign in", "open", 26, Json::array()));
    // The user's answer is 47 hours old, one hour after support's question at 48, so the thread is
    // in time order and ends with the user, as the status says.
    tickets.push_back(adminTicket(4103, "Refund for a double charge", "user_responded", 24 * 3,
        Json::array({reply("support", 24 * 2, "Which order?"), reply("user", 24 * 2 - 1, "ord-3001")})));
    tickets.push_back(adminTicket(4104, "Account export", "on_hold", 24 * 6, Json::array()));
    tickets.push_back(adminTicket(4105, "Old question about plans", "closed", 24 * 20, Json::array()));

    // The five devices in the agreement are plain text that agrees with deviceLimit's default of
    // 5; changing that member does not change the text.
    legalDocument = Json {{"id", 12}, {"hash", "c3f1e0a9"},
        {"user_agreement",
            "Quorval Terms of Use\n\n1. The service is for lawful use only.\n2. A membership is "
            "personal and may be used on up to five devices.\n3. Refunds follow the consumer law of "
            "your country."},
        {"privacy_policy",
            "Quorval Privacy Policy\n\nWe keep your e-mail address, your devices and your orders. "
            "We do not log the sites you visit. Monthly usage is counted in bytes only."},
        {"created_at", iso(daysAgo(400)).toStdString()}, {"updated_at", iso(daysAgo(15)).toStdString()}};

    // Prices are repeated here under the product names, 999, 8999 and 15999 for the
    // windows_onetime entries, so a change to the product table has to be made here too. The
    // currencies in rate_fee_config and supported_currencies are the same five; a factor of 0.98
    // leaves 98 of every 100 converted. The short domains come in two shapes on purpose of the
    // data: a bare string and an object with "domain".
    rule = Json {
        {"id", 1},
        {"default_commission_rates", {0.2, 0.1, 0.05}},
        {"first_commission_rates", {0.3, 0.1, 0.05}},
        {"referral_requirements", {0, 5, 20}},
        {"revenue_requirements", {0, 50000, 200000}},
        {"min_withdraw_config", 50000},
        {"withdrawal_fee_config", 200},
        // The factor left after the conversion fee, per target currency.
        {"rate_fee_config", {{"AUD", 1.0}, {"HKD", 0.99}, {"CNY", 0.985}, {"EUR", 0.97}, {"USD", 0.98}}},
        {"supported_currencies", {"AUD", "HKD", "CNY", "EUR", "USD"}},
        {"server_count_per_region_offset", 50},
        {"referral_short_domains", Json::array({"qv.quorval.test", Json {{"domain", "go.quorval.test"}}})},
        {"display_prices",
            {{"Monthly", {{"windows_onetime", 999}, {"windows_onetime_usd", 649}}},
                {"Annual", {{"windows_onetime", 8999}, {"windows_onetime_usd", 5899}}},
                {"Two-Year", {{"windows_onetime", 15999}, {"windows_onetime_usd", 10499}}}}},
        {"subscription_price_ids", {{"Monthly", "price_monthly_local"}, {"Annual", "price_annual_local"}}},
    };
}

// One pass over the servers builds the nodes, the list of all tags and the tags per country; the
// groups and routes are then assembled around them. Only the account's uuid is used, as each
// node's secret: expiry, quota and allowedCountries do not change the result. The configuration is
// built anew on each call, so changes to servers, nodePorts or tunnelListenPort show up in the
// next one.
Json FakeCatalogue::tunnelConfig(const CatalogueAccount& account) const
{
    Json zoneMembers = Json::object();
    Json nodes = Json::array();
    // Starts as an array so that "auto" still carries [] and not null when no server is active.
    Json allNodes = Json::array();
    for (const Json& server : servers) {
        // A server under maintenance gets no node, and a country whose servers are all skipped
        // gets no group: with the seeded data Canada is absent.
        if (server["status"] != "active")
            continue;
        const std::string zone = server["zone"].get<std::string>();
        // The id keeps tags unique within a zone: Los Angeles is "us-5" and New York "us-6",
        // although their hosts are us1 and us2.
        std::string tag = zone + "-" + std::to_string(server["id"].get<std::int64_t>());
        for (char& c : tag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string host = server["addr"].get<std::string>();
        const auto listening = nodePorts.find(host);
        const bool local = listening != nodePorts.end();
        nodes.push_back(Json {{"type", "vless"}, {"tag", tag}, {"server", local ? std::string("127.0.0.1") : host},
            {"server_port", local ? int(listening->second) : 443}, {"secret", account.uuid},
            {"tls", {{"enabled", true}, {"server_name", host}, {"alpn", {"h2", "http/1.1"}}}}});
        // The picker offers a zone by the server's "country" as sent, and the
        // app starts the tunnel with that text as the zone's entry tag.
        const std::string country = server.value("country", std::string());
        // Groups tags by country, for example "Japan" with "jp-1" and "jp-2"; a server without a
        // country falls back to its zone code. The first push_back turns the new, null entry into
        // an array.
        zoneMembers[country.empty() ? zone : country].push_back(tag);
        allNodes.push_back(tag);
    }

    Json proxyMembers = Json::array({"auto"});
    Json outbounds = Json::array();
    // The key called zone here is the country text from above. This loop and the one that adds the
    // groups walk the same map, so every name the selector offers has an outbound with that tag.
    for (const auto& [zone, members] : zoneMembers.items())
        proxyMembers.push_back(zone);
    outbounds.push_back(
        Json {{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", proxyMembers}, {"default", "auto"}});
    // Spans the active nodes of all countries and is the selector's default, so traffic sent to
    // "Proxy" uses it until a country is chosen.
    outbounds.push_back(Json {{"type", "urltest"}, {"tag", "auto"}, {"outbounds", allNodes}});
    for (const auto& [zone, members] : zoneMembers.items())
        outbounds.push_back(Json {{"type", "urltest"}, {"tag", zone}, {"outbounds", members}});
    for (const Json& node : nodes)
        outbounds.push_back(node);
    // Takes the traffic matched by the two rule sets. It goes out directly by default and can be
    // switched to "Proxy".
    outbounds.push_back(Json {{"type", "selector"}, {"tag", "DomesticSplit"}, {"outbounds", {"direct-out", "Proxy"}},
        {"default", "direct-out"}});
    // Needed under this exact tag by "DomesticSplit" and by the rule sets' download_detour.
    outbounds.push_back(Json {{"type", "direct"}, {"tag", "direct-out"}});

    // The tag also names the file to fetch. Downloads go through "direct-out", so they do not
    // depend on a working node.
    const auto remoteRuleSet = [](const char* tag) {
        return Json {{"tag", tag}, {"type", "remote"},
            {"url", std::string("https://rules.quorval.test/") + tag + ".srs"}, {"download_detour", "direct-out"}};
    };
    // Connections matching a rule set go to "DomesticSplit" and the rest fall through to "final".
    // The tags in the rule must equal those of the rule sets defined beside it.
    return Json {
        {"inbounds",
            Json::array({Json {{"type", "listener"}, {"tag", "local-in"}, {"listen", "127.0.0.1"},
                {"listen_port", tunnelListenPort}}})},
        {"outbounds", outbounds},
        {"route",
            {{"rules", Json::array({Json {{"rule_set", {"geoip-cn", "geosite-cn"}}, {"outbound", "DomesticSplit"}}})},
                {"rule_set", Json::array({remoteRuleSet("geoip-cn"), remoteRuleSet("geosite-cn")})},
                {"final", "Proxy"}}},
        {"experimental", {{"cache_file", {{"enabled", true}}}}},
    };
}

std::string FakeCatalogue::encodedTunnelConfig(const CatalogueAccount& account) const
{
    // Encodes the compact JSON as standard base64 on a single line, with padding. dump() throws if
    // a string in the state is not valid UTF-8.
    return QByteArray::fromStdString(tunnelConfig(account).dump()).toBase64().toStdString();
}

} // namespace fakes
