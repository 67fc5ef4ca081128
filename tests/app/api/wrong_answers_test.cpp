// Every answer the screens read, answered in every wrong shape through the
// fake backend: the provider neither crashes (the sanitized test stage runs
// this table) nor shows what the answer did not say. What a screen reads
// after a wrong answer is what it read after the last good one, or the
// answer's error is told; and a good answer afterwards is taken again.

#include "account_test_support.h"

#include "app/core/manual_clock.h"
#include "fakes/fake_wrong_shapes.h"
#include "shop/shop_screen.h"

namespace {

using namespace provider_testing;
using fakes::WrongShape;

// One answer the screens read: the request, the load that asks it, and
// what the screens read of it.
struct ReadAnswer {
    const char* name;
    const char* method;
    const char* path;
    std::function<QCoro::Task<>(ApiProvider&)> load;
    std::function<Json(const ApiProvider&)> shown;
};

Json listOf(const std::vector<Json>& list)
{
    return Json(list);
}

std::shared_ptr<Json> heldTickets()
{
    static const auto held = std::make_shared<Json>();
    return held;
}

const std::vector<ReadAnswer>& readAnswers()
{
    static const std::vector<ReadAnswer> answers {
        {"products", "POST", "/v1/public/product", [](ApiProvider& api) { return api.loadShopData(true); },
            [](const ApiProvider& api) { return listOf(api.products()); }},
        {"bonuses", "GET", "/v1/bonus", [](ApiProvider& api) { return api.loadShopData(true); },
            [](const ApiProvider& api) { return listOf(api.bonuses()); }},
        {"membership", "GET", "/v1/member", [](ApiProvider& api) { return api.refreshMembership(); },
            [](const ApiProvider& api) {
                // What the account page shows of it; the fake stamps each answer anew.
                const Json membership = api.membership().value_or(Json::object());
                Json shown = Json::object();
                for (const char* key : {"id", "status", "expired_at", "paid"})
                    shown[key] = membership.value(key, Json());
                return shown;
            }},
        {"servers", "GET", "/v1/public/server", [](ApiProvider& api) { return api.loadServers(); },
            [](const ApiProvider& api) { return listOf(api.servers()); }},
        {"orders", "GET", "/v1/order", [](ApiProvider& api) { return api.loadOrders(); },
            [](const ApiProvider& api) { return listOf(api.orders()); }},
        {"wallet", "GET", "/v1/wallet", [](ApiProvider& api) { return api.loadWallet(); },
            [](const ApiProvider& api) {
                return Json {{"balance", api.balance()}, {"available", api.availableBalance()},
                    {"id", api.walletId().toStdString()}};
            }},
        {"transactions", "POST", "/v1/wallet", [](ApiProvider& api) { return api.loadWallet(); },
            [](const ApiProvider& api) { return listOf(api.transactions()); }},
        {"referral", "GET", "/v1/affiliate", [](ApiProvider& api) { return api.loadReferralCode(); },
            [](const ApiProvider& api) { return Json(api.referralCode().toStdString()); }},
        {"downline", "POST", "/v1/affiliate", [](ApiProvider& api) { return api.loadDownline(); },
            [](const ApiProvider& api) { return listOf(api.referrals()); }},
        {"notices", "GET", "/v1/notices", [](ApiProvider& api) -> QCoro::Task<> { co_await api.loadNotices(); },
            [](const ApiProvider& api) {
                Json ids = Json::array();
                for (const auto& notice : api.notices())
                    ids.push_back(notice.id);
                return ids;
            }},
        // The support screen holds the list: it takes a load's tickets only
        // when the load says it read them.
        {"tickets", "GET", "/v1/ticket",
            [](ApiProvider& api) -> QCoro::Task<> {
                const ApiProvider::TicketLoad load = co_await api.loadSupportTickets();
                if (!load.loaded)
                    co_return;
                // Its rows: the fake stamps each answer's times anew.
                Json rows = Json::array();
                for (const Json& ticket : load.tickets)
                    rows.push_back(
                        {ticket.value("id", Json()), ticket.value("subject", Json()), ticket.value("status", Json())});
                *heldTickets() = rows;
            },
            [](const ApiProvider&) { return *heldTickets(); }},
        {"legal documents", "GET", "/v1/public/legal",
            [](ApiProvider& api) -> QCoro::Task<> { co_await api.syncLegalDocuments(); },
            [](const ApiProvider& api) {
                Json shown = Json::array();
                for (const Json& document : api.legalDocuments())
                    shown.push_back({document.value("hash", Json()), document.value("user_agreement", Json()),
                        document.value("privacy_policy", Json())});
                return shown;
            }},
    };
    return answers;
}

struct Case {
    std::size_t answer;
    WrongShape shape;
};

void PrintTo(const Case& value, std::ostream* out)
{
    *out << readAnswers()[value.answer].name << " as " << fakes::wrongShapeName(value.shape);
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (std::size_t answer = 0; answer < readAnswers().size(); ++answer)
        for (WrongShape shape : fakes::allWrongShapes())
            cases.push_back({answer, shape});
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(readAnswers()[info.param.answer].name) + "_"
        + std::string(fakes::wrongShapeName(info.param.shape));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class WrongAnswers : public AccountFixture, public testing::WithParamInterface<Case> { };

TEST_P(WrongAnswers, KeepTheLastGoodDataOrTellTheFailure)
{
    const ReadAnswer& answer = readAnswers()[GetParam().answer];
    signInAccount(FakeCatalogue::kDemoEmail);
    awaitVoid(answer.load(*api));
    settle();
    const Json good = answer.shown(*api);

    backend.reshape(answer.method, QString::fromLatin1(answer.path), fakes::reshapeTo(GetParam().shape));
    awaitVoid(answer.load(*api), std::chrono::seconds(20));
    settle();
    // A membership answer without a status ends the membership shown.
    const bool statusGone = GetParam().shape == WrongShape::nullValues || GetParam().shape == WrongShape::missingKeys;
    const Json shown = answer.shown(*api);
    // A map where a list was is read as a key that holds no list: an
    // empty list, as the request contracts have it.
    const bool readAsNoList = GetParam().shape == WrongShape::mapForList && shown == Json::array();
    if (std::string_view(answer.name) == "membership" && statusGone) {
        EXPECT_EQ(shown.value("status", Json()), "inactive") << shown.dump();
    } else if (!readAsNoList) {
        EXPECT_EQ(shown, good) << answer.name << " after " << fakes::wrongShapeName(GetParam().shape);
    }
    // The plans on sale are never blank nor free.
    for (const Json& product : api->products()) {
        EXPECT_FALSE(product.value("id", Json()).is_null()) << product.dump();
        EXPECT_NE(product.value("id", Json("")), Json("")) << product.dump();
        EXPECT_GT(product.value("price", Json(0)).get<double>(), 0) << product.dump();
    }

    backend.clearReshapes();
    awaitVoid(answer.load(*api));
    settle();
    EXPECT_EQ(answer.shown(*api), good) << answer.name << " once answered well again";
}

INSTANTIATE_TEST_SUITE_P(EveryAnswerEveryShape, WrongAnswers, testing::ValuesIn(allCases()), caseName);

// The product list in every wrong shape, as the shop shows it: no plan
// tile, blank or free, but the list's error on a first start, and the
// plans it had when it had some.
class WrongProductList : public AccountFixture, public testing::WithParamInterface<WrongShape> {
protected:
    std::unique_ptr<quorval::ShopScreen> shop(ApiProvider& provider)
    {
        quorval::ShopScreenDependencies deps;
        deps.clock = std::make_shared<shell_testing::ManualClock>();
        deps.findApi = [&provider] { return &provider; };
        deps.showMessage = [](QQuickItem*, quorval::ShopMessageKind, const QString&) {};
        deps.navigation.go = [](const QString&) {};
        deps.navigation.push = [](const QString&) {};
        return std::make_unique<quorval::ShopScreen>(deps);
    }
};

TEST_P(WrongProductList, ShowsNoBlankOrFreePlan)
{
    signInAccount(FakeCatalogue::kDemoEmail);
    auto screen = shop(*api);
    awaitVoid(api->loadShopData(true));
    const QVariantList good = screen->plans();
    ASSERT_FALSE(good.empty());

    backend.reshape("POST", QStringLiteral("/v1/public/product"), fakes::reshapeTo(GetParam()));
    ApiProvider firstStart(service());
    auto empty = shop(firstStart);
    awaitVoid(firstStart.loadShopData(true));
    EXPECT_TRUE(empty->plans().empty());
    EXPECT_FALSE(empty->plansError().isEmpty());

    awaitVoid(api->loadShopData(true));
    EXPECT_EQ(screen->plans(), good);
    settle();
}

INSTANTIATE_TEST_SUITE_P(EveryShape, WrongProductList, testing::ValuesIn(fakes::allWrongShapes()),
    [](const testing::TestParamInfo<WrongShape>& info) {
        std::string name(fakes::wrongShapeName(info.param));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The shop's reload while its plans lack the two-year plan hands the
// provider's QPointer to a loader: every release of it matches a hold.
// Built with GCC 12, the loader's lambda written inside the co_await was
// destroyed twice, each reload took one hold too many off the guard block
// all of the provider's QPointers share, and once it was freed under them
// the next writes to it corrupted the heap far from here.
TEST_F(WrongProductList, AReloadWithoutTheTwoYearPlanReleasesTheProviderAsOftenAsItHoldsIt)
{
    auto& products = catalogue.products;
    std::erase_if(products, [](const Json& product) { return product.value("period", 0.0) == 730.0; });
    signInAccount(FakeCatalogue::kDemoEmail);
    auto screen = shop(*api);
    awaitVoid(api->loadShopData(true));
    ASSERT_FALSE(api->products().empty());
    auto* guard = QtSharedPointer::ExternalRefCountData::getAndRef(api.get());
    const int before = guard->weakref.loadRelaxed();
    for (int reload = 0; reload < 3; ++reload)
        awaitVoid(screen->refreshIfNeeded(false));
    settle();
    EXPECT_EQ(guard->weakref.loadRelaxed(), before);
    if (!guard->weakref.deref())
        delete guard;
}

} // namespace
