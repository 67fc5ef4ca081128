#pragma once

// The backend's whole endpoint catalogue over a FakeBackend, with state in
// memory: accounts (guests among them) with their devices, memberships
// with monthly usage, wallets and commissions; servers in several
// countries, products up to two years, orders and payments that move from
// pending to succeeded, subscriptions, promotion codes, bonuses, a referral
// tree, notices, tickets with replies, the legal documents and the rules.
// The membership's configuration is a base64 tunnel configuration built
// from the servers, which the stand-in core accepts.
//
// Tests read and change the state through the public members, and script
// any single answer over the catalogue with FakeBackend::script.

#include "fakes/fake_backend.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fakes {

struct CatalogueDevice {
    std::int64_t id = 0;
    std::string name;
    std::string serial;
    std::string system;
    std::string address;
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct CatalogueAccount {
    std::int64_t id = 0;
    std::string uuid;
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::string password;
    // "active" or "guest"
    std::string status = "active";
    // "user" or "admin"
    std::string role = "user";
    std::string referralCode;
    std::optional<std::int64_t> referrerId;
    std::int64_t tier = 1;
    QDateTime createdAt;
    std::vector<CatalogueDevice> devices;

    // Membership: no expiry means none was ever bought.
    QDateTime expiresAt;
    bool paid = false;
    std::int64_t monthBytes = 0;
    std::int64_t capBytes = 0;
    std::vector<std::string> allowedCountries;

    std::set<std::string> claimedBonuses;
    std::set<std::string> readNotices;
    std::optional<std::int64_t> stars;
    QDateTime ratedAt;
    QDateTime ratingUpdatedAt;

    // Wallet, in cents of `currency`.
    std::string walletId;
    std::int64_t balance = 0;
    std::int64_t clearingBalance = 0;
    std::string currency = "AUD";
    std::vector<Json> transactions;
    // Commission maps credited to this account.
    std::vector<Json> commissions;
};

struct CatalogueOrder {
    std::string id;
    std::int64_t accountId = 0;
    std::string productId;
    std::int64_t amount = 1;
    // "pending", "completed", "cancelled"
    std::string status = "pending";
    QDateTime createdAt;
    QDateTime updatedAt;
};

struct CataloguePayment {
    std::int64_t id = 0;
    std::string orderId;
    std::string method;
    // "pending", then "succeeded" (or a scripted "failed", "cancelled")
    std::string status = "pending";
    // Confirmations still answered "pending"; -1: until its payment page
    // is opened.
    int pendingLeft = 0;
    std::int64_t total = 0;
    // The promotion's percentage.
    std::int64_t promoDiscount = 0;
    // Credited to the buyer's wallet when the payment completes.
    std::int64_t cashback = 0;
};

struct CatalogueSubscription {
    std::string id;
    std::string paymentIntentId;
    std::int64_t accountId = 0;
    std::string planName;
    // "requires_payment_method", "processing", "succeeded"
    std::string status = "requires_payment_method";
};

class FakeCatalogue {
public:
    using Clock = std::function<QDateTime()>;

    // Every verification code the fake "mails".
    static constexpr const char* kVerificationCode = "246810";
    // Seeded accounts.
    static constexpr const char* kDemoEmail = "demo@quorval.test";
    static constexpr const char* kDemoPassword = "demo-pass-1";
    static constexpr const char* kAdminEmail = "admin@quorval.test";
    static constexpr const char* kAdminPassword = "admin-pass-1";
    // A user name the sign-in screen's rule accepts (8 to 20 letters and digits).
    static constexpr const char* kUsernameAccount = "mika2026";
    static constexpr const char* kUsernamePassword = "mika-pass-1";
    // Over its monthly quota, with the countries it may still use.
    static constexpr const char* kOverQuotaEmail = "capped@quorval.test";
    // The card processor's publishable key handed out with orders.
    static constexpr const char* kPublishableKey = "pk_test_quorval_local";
    // As orders carry it: base64 of the key.
    static constexpr const char* kEncodedPublishableKey = "cGtfdGVzdF9xdW9ydmFsX2xvY2Fs";

    // The clock dates everything, in UTC; the wall clock by default.
    explicit FakeCatalogue(Clock clock = {});

    // Routes every endpoint of the catalogue on `backend` to this state.
    // The catalogue must outlive the backend's routes.
    void install(FakeBackend& backend);

    QDateTime now() const;

    // A signed-in session for the account on a device of that serial, as
    // POST /auth/login makes it; the bearer token.
    std::string signIn(std::int64_t accountId, const std::string& serial = "test-device-serial");
    // As a backend restarted without its sessions: every token it handed
    // out is refused from now on; accounts and memberships stay.
    void forgetSessions() { sessions_.clear(); }
    CatalogueAccount* account(std::int64_t id);
    CatalogueAccount* accountByEmail(const std::string& email);
    CatalogueAccount* accountNamedIn(const Json& body);
    // The account a bearer token belongs to; none for an unknown token.
    CatalogueAccount* accountForToken(const std::string& token);

    // The tunnel configuration (JSON) the account is given, and its
    // configuration text.
    Json tunnelConfig(const CatalogueAccount& account) const;
    std::string encodedTunnelConfig(const CatalogueAccount& account) const;

    // Live state.
    std::vector<CatalogueAccount> accounts;
    std::vector<Json> servers;
    std::vector<Json> products;
    std::vector<Json> notices;
    std::vector<Json> tickets;
    std::vector<CatalogueOrder> orders;
    std::vector<CataloguePayment> payments;
    std::vector<CatalogueSubscription> subscriptions;
    // Bonus offers: name to days.
    std::vector<std::pair<std::string, double>> bonusOffers;
    // Promotion codes (8 upper-case letters and digits) to their
    // percentage; the percentage of what was paid comes back to the wallet.
    std::map<std::string, std::int64_t> promoCodes;
    // The methods every order offers, in this order.
    std::vector<std::string> paymentMethods = {"card", "alipay", "wechat_pay", "balance"};
    // Card tokens the card processor issued: a card payment with one
    // succeeds at once.
    std::set<std::string> cardTokens = {"tok_visa"};
    // Scripts of the payment side: every confirmation answers this status
    // (and the payment takes it: "failed", "cancelled", "completed"); a card
    // payment answers a payment page as a code payment does.
    std::optional<std::string> scriptedConfirmStatus;
    bool cardPaymentRedirects = false;
    // Told of every payment page handed out (method, address), so the
    // development backend can print it; opening the address pays.
    std::function<void(const std::string& method, const std::string& url)> onPaymentPage;
    // Marks a payment paid as its payment page does; false for none.
    bool payPayment(std::int64_t paymentId);
    Json legalDocument;
    Json rule;
    // How many confirmations of a card payment with a payment page answer
    // "pending" before "succeeded".
    int pendingConfirmations = 1;
    std::int64_t deviceLimit = 5;
    // The configuration's local proxy port; 0 lets the core pick a free one.
    int tunnelListenPort = 0;
    // When set, each new guest account starts with a running membership
    // whose monthly usage is near its cap, so a fresh client shows a
    // member's state (the development backend's --guest-membership).
    struct GuestMembership {
        int days = 30;
        std::int64_t capBytes = 100'000'000'000;
        std::int64_t monthBytes = 92'000'000'000;
    };
    std::optional<GuestMembership> newGuestMembership;
    // Told of every code the fake "mails" (to, code): the development
    // backend prints it, as no mail leaves this machine.
    std::function<void(const std::string& to, const std::string& code)> onCodeMailed;
    // Told of every ticket a user opened or answered (its id): the
    // development backend answers it as support a few seconds later.
    std::function<void(std::int64_t ticketId)> onTicketMessage;
    // A reply from support at the end of the ticket's conversation, which
    // then reads "admin_responded"; false for an unknown ticket.
    bool addSupportReply(std::int64_t ticketId, const std::string& text);
    // Nodes that listen on loopback (FakeNodes): TLS name to port. Such a
    // node's outbound names 127.0.0.1 and the port, its name staying the
    // TLS server name.
    std::map<std::string, quint16> nodePorts;

private:
    struct Session {
        std::int64_t accountId = 0;
        std::string serial;
    };
    struct Call;

    void seed();
    std::int64_t nextId() { return nextId_++; }
    std::string newToken();

    Session* sessionFor(const FakeRequest& request);
    CatalogueDevice& attachDevice(CatalogueAccount& account, const Json& body);
    void extendMembership(CatalogueAccount& account, double days);
    void completeOrder(CatalogueOrder& order);
    void settlePayment(CataloguePayment& payment, const std::string& status);
    void creditCommissions(const CatalogueAccount& buyer, std::int64_t amount);

    Json userMap(const CatalogueAccount& account, const Session& session) const;
    Json membershipMap(const CatalogueAccount& account) const;
    Json bonusMap(const CatalogueAccount& account, const std::string& name, double days) const;
    Json orderMap(const CatalogueOrder& order) const;
    Json noticeMap(const Json& notice, const CatalogueAccount& account) const;
    Json walletMap(const CatalogueAccount& account) const;
    Json referralMember(const CatalogueAccount& account) const;
    std::int64_t productPrice(const std::string& productId) const;
    std::string productName(const std::string& productId) const;
    // The user name, else the e-mail's local part, else "Guest".
    static std::string displayName(const CatalogueAccount& account);
    double productPeriod(const std::string& productId) const;

    FakeAnswer login(const FakeRequest& request);
    FakeAnswer registerAccount(const FakeRequest& request);
    // Hands a "mailed" code to onCodeMailed.
    void mailCode(const std::string& to) const;
    FakeAnswer resetPassword(const FakeRequest& request);
    FakeAnswer deleteAccount(const FakeRequest& request);
    FakeAnswer claimBonus(Session& session, const FakeRequest& request);
    FakeAnswer markRead(Session& session, const FakeRequest& request);
    FakeAnswer publishNotice(Session& session, const FakeRequest& request);
    FakeAnswer createTicket(Session& session, const FakeRequest& request);
    FakeAnswer replyToTicket(Session& session, const FakeRequest& request);
    FakeAnswer createOrder(Session& session, const FakeRequest& request);
    FakeAnswer cancelOrder(Session& session, const FakeRequest& request);
    FakeAnswer confirmOrder(Session& session, const FakeRequest& request);
    FakeAnswer submitRating(Session& session, const FakeRequest& request);
    FakeAnswer removeDevice(Session& session, const FakeRequest& request);
    FakeAnswer downline(Session& session, const FakeRequest& request);
    FakeAnswer withdraw(Session& session, const FakeRequest& request);
    FakeAnswer subscribe(Session& session, const FakeRequest& request);
    FakeAnswer subscriptionStatus(Session& session, const FakeRequest& request);
    FakeAnswer confirmSubscription(Session& session, const FakeRequest& request);
    FakeAnswer createPayment(Session& session, const FakeRequest& request, const QString& origin);
    FakeAnswer confirmPayment(Session& session, const FakeRequest& request);
    FakeAnswer checkPromo(const FakeRequest& request);
    static FakeAnswer bootstrap(const FakeBackend& backend, const FakeRequest& request);

    Clock clock_;
    std::map<std::string, Session> sessions_;
    std::int64_t nextId_ = 5000;
};

} // namespace fakes
