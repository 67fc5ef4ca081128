// The referral page by its element keys, over the real providers and the
// fake catalogue: each of the four tabs while its answers hang, empty and
// filled; the body's spinner; the notice without a provider; the poster,
// which reads back to its link; the share sheet; the team and earnings
// lists of a large downline as the page feeds them, and their place kept
// across refreshes. With QUORVAL_GALLERY_DIR
// set it writes every state in both themes, 1280 and 720 wide, in a Latin,
// a CJK and an Arabic language.

#include "provider_test_support.h"

#include "app/shell_navigation/quick_stage.h"

#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "referral/referral_money.h"
#include "referral/referral_screen.h"
#include "referral/referral_share_dialog.h"
#include "shell/app_main.h"
#include "support/list_view_checks.h"
#include "support/qr_reader.h"
#include "support/quick_support.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>

#include <cmath>
#include <functional>

using namespace provider_testing;
using namespace std::chrono_literals;
using fakes::FakeAnswer;
using quorval::ReferralScreen;
using testing_support::findItem;
using testing_support::sceneBox;

namespace {

// GET: the code and tier; POST: the downline.
const QString kAffiliate = QStringLiteral("/v1/affiliate");
const QString kRule = QStringLiteral("/v1/public/rule");
// GET: the statistics; POST: the history.
const QString kCommission = QStringLiteral("/v1/commission");

// The contrast ratio of two opaque colours, 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

struct Variant {
    QString locale;
    bool dark = false;
    int width = 1280;

    QString name() const
    {
        return QStringLiteral("%1-%2-%3").arg(QLatin1String(dark ? "dark" : "light"), QString::number(width), locale);
    }
};

class ReferralViewTest : public BackendProviderFixture {
protected:
    std::unique_ptr<ApiProvider> api;
    bool withProvider = true;
    std::unique_ptr<quick_testing::QuickStage> stage;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 9 s: a hung answer outlives the checks and
        // the picture of it.
        timing->scale[quorval::ApiWait::guardLimit] = 0.3;
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        // No new-notice popup over the page.
        catalogue.notices.clear();
        quorval::TapThrottle::instance().resetForTesting();
        quorval::registerQmlTypes();
        quick_testing::showTheme(false);
        ReferralScreen::Dependencies deps;
        deps.api = [this] { return withProvider ? api.get() : nullptr; };
        deps.copyText = [](const QString&) {};
        ReferralScreen::setDefaultDependencies(deps);
    }

    void TearDown() override
    {
        stage.reset();
        api.reset();
        ReferralScreen::setDefaultDependencies(std::nullopt);
        quick_testing::showTheme(false);
        quorval::TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    void signIn(const char* email)
    {
        signInAccount(email);
        api = std::make_unique<ApiProvider>(service());
    }

    // Signed in with a user record whose "referral_code" is empty: while the
    // code loads, the provider's code text is empty too.
    void signInWithEmptyRecordCode()
    {
        fakes::CatalogueAccount* account = catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
        ASSERT_NE(account, nullptr);
        const std::string token = catalogue.signIn(account->id);
        Json user = Json::object();
        user["id"] = account->id;
        user["uuid"] = account->uuid;
        user["email"] = fakes::FakeCatalogue::kDemoEmail;
        user["referral_code"] = "";
        signInAs(user, QString::fromStdString(token));
        quorval::ApiClient::instance().setToken(token);
        api = std::make_unique<ApiProvider>(service());
    }

    void show(const Variant& v, int height = 820)
    {
        stage.reset();
        quick_testing::showTheme(v.dark);
        stage = std::make_unique<quick_testing::QuickStage>(QUrl::fromLocalFile(QStringLiteral(REFERRAL_STAGE_QML)),
            QSize(v.width, height), QVariantMap {{QStringLiteral("locale"), v.locale}});
        ASSERT_TRUE(stage->item());
    }

    QQuickItem* page() const { return stage->item()->property("view").value<QQuickItem*>(); }
    QObject* state() const { return page()->property("screenState").value<QObject*>(); }
    QQuickItem* find(const QString& key) const { return stage->inWindow(key); }
    static bool visible(QQuickItem* item) { return item && item->isVisible(); }
    bool shown(const QString& key) const { return stage->shows(key); }
    bool waitShown(const QString& key) { return stage->waitShows(key); }
    QString textOf(const QString& key) const { return stage->textOf(key); }
    bool waitRequest(const char* method, const QString& path)
    {
        return testing_support::waitUntil([&] { return backend.requestCount(method, path) > 0; });
    }
    // How many of the keys `prefix` + 0, 1, ... are shown, in a row.
    int shownRun(const QString& prefix) const
    {
        int n = 0;
        while (shown(prefix + QString::number(n)))
            ++n;
        return n;
    }

    void click(const QString& key) { stage->click(key); }

    void openTab(int index)
    {
        const QString key = QStringLiteral("referral-tab-") + QString::number(index);
        ASSERT_TRUE(waitShown(key));
        // The invite tab's code first, as a user sees it before a tap: the
        // downline is asked to the depth of the tier the code brought.
        ASSERT_TRUE(testing_support::waitUntil([&] { return api && !api->isLoading(); }));
        click(key);
        ASSERT_EQ(state()->property("currentTab").toInt(), index);
        // The tab's cards take their places.
        testing_support::spin(100ms);
    }

    void look(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        // The invite and tiers tabs fade in and rise over 500 ms.
        testing_support::spin(600ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }

    // One state of the page: set up the catalogue and the account, show the
    // page, open the tab, wait for `ready`, check it, and picture it.
    struct State {
        const char* name;
        // The account signed in; none: no provider at all.
        const char* email;
        int tab;
        std::function<void()> arrange;
        const char* ready;
        std::function<void(const Variant&)> check;
        // After the picture: what follows the state.
        std::function<void()> then;
    };

    // A fresh catalogue, asked afresh: nothing the service kept from the
    // last run answers for it.
    void freshCatalogue()
    {
        catalogue = fakes::FakeCatalogue();
        catalogue.notices.clear();
        service().clearDataCaches();
        service().forgetRulesForTesting();
        backend.clearScripts();
        backend.clearRequests();
        quorval::TapThrottle::instance().resetForTesting();
    }

    void run(const State& s, const Variant& v)
    {
        SCOPED_TRACE(std::string(s.name) + " " + v.name().toStdString());
        freshCatalogue();
        withProvider = s.email != nullptr;
        if (withProvider)
            signIn(s.email);
        if (s.arrange)
            s.arrange();
        show(v);
        if (s.tab > 0)
            openTab(s.tab);
        ASSERT_TRUE(waitShown(QString::fromLatin1(s.ready))) << s.ready;
        if (s.check)
            s.check(v);
        look(QString::fromLatin1(s.name) + u'-' + v.name());
        if (s.then)
            s.then();
        drainRequests();
        stage.reset();
        api.reset();
    }

    // A fresh catalogue in which the demo account referred `members`
    // accounts of its own; member i earned it (1000 + i) dollars, in one
    // commission each, the newest last.
    void arrangeDownline(int members)
    {
        freshCatalogue();
        fakes::CatalogueAccount& demo = *catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
        const std::int64_t demoId = demo.id;
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-members - 1);
        std::vector<Json> commissions;
        std::vector<fakes::CatalogueAccount> referred;
        for (int i = 0; i < members; ++i) {
            fakes::CatalogueAccount member;
            member.id = 5000 + i;
            member.uuid = "member-" + std::to_string(i);
            member.referralCode = "QM" + std::to_string(i);
            member.referrerId = demoId;
            member.createdAt = start;
            referred.push_back(member);
            commissions.push_back(
                Json {{"id", 20000 + i}, {"aff_id", demoId}, {"src_id", member.id}, {"amount", (1000 + i) * 100},
                    {"distance", 1}, {"created_at", start.addDays(i).toString(Qt::ISODate).toStdString()}});
        }
        demo.commissions = std::move(commissions);
        catalogue.accounts.insert(catalogue.accounts.end(), referred.begin(), referred.end());
    }

    // The invite tab's code and links, and the poster that reads back to
    // the link it shows.
    void checkFilledInvite(const Variant& v)
    {
        ASSERT_TRUE(testing_support::waitUntil([&] { return textOf("referral-code-text") == "DEMO2026"; }));
        ASSERT_TRUE(waitShown("referral-short-link-row"));
        const QString shortLink = QStringLiteral("https://qv.quorval.test/97853747/DEMO2026");
        EXPECT_EQ(textOf("referral-short-link-text"), shortLink);
        EXPECT_TRUE(shown("referral-main-link-row"));
        EXPECT_TRUE(textOf("referral-main-link-text").endsWith("/r/DEMO2026"));
        // The code and the links read left to right in every language, from
        // the start of their boxes.
        for (const char* key : {"referral-code-text", "referral-short-link-text", "referral-main-link-text"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(find(key)->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
        }
        EXPECT_LT(sceneBox(find("referral-short-link-text")).left(), sceneBox(find("referral-short-link-copy")).left());
        // The poster beside the code card, or under it, never over it.
        ASSERT_TRUE(waitShown("referral-poster"));
        EXPECT_FALSE(sceneBox(find("referral-code-card")).intersects(sceneBox(find("referral-poster-card"))));
        EXPECT_EQ(textOf("referral-poster-code"), "DEMO2026");
        EXPECT_EQ(find("referral-poster-qr")->property("text").toString(), shortLink);
        if (v.width == 1280) {
            testing_support::spin(600ms);
            const QImage window = stage->window().grabWindow();
            const QRectF box = sceneBox(find("referral-poster-qr")).adjusted(-12, -12, 12, 12);
            const qreal ratio = window.devicePixelRatio();
            const QImage qr = window.copy(QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect());
            EXPECT_EQ(quorval_testing::readQrCodes(qr.scaled(qr.size() * 2)), QStringList {shortLink});
        }
    }

    std::vector<State> states()
    {
        const char* demo = fakes::FakeCatalogue::kDemoEmail;
        const char* admin = fakes::FakeCatalogue::kAdminEmail;
        return {
            {"no-provider", nullptr, 0, nullptr, "referral-unavailable",
                [&](const Variant&) {
                    EXPECT_FALSE(shown("referral-header"));
                    EXPECT_FALSE(shown("referral-tab-bar"));
                    const QPointF notice = sceneBox(find("referral-unavailable")).center();
                    const QPointF middle = sceneBox(page()).center();
                    EXPECT_NEAR(notice.x(), middle.x(), 1);
                    EXPECT_NEAR(notice.y(), middle.y(), 1);
                    EXPECT_EQ(backend.requestCount("GET", kAffiliate), 0);
                    // The way out stays: its back button, and Escape.
                    QJSValue router
                        = stage->engine().evaluate(QStringLiteral("({ pops: 0, pop: function() { this.pops += 1 } })"));
                    page()->setProperty("router", QVariant::fromValue(router));
                    click(QStringLiteral("service-unavailable-back"));
                    EXPECT_EQ(router.property(QStringLiteral("pops")).toInt(), 1);
                    QTest::keyClick(&stage->window(), Qt::Key_Escape);
                    EXPECT_EQ(router.property(QStringLiteral("pops")).toInt(), 2);
                },
                nullptr},
            // Loading with no code known: the spinner in the middle of the
            // body, and the tabs back once loading ends.
            {"loading-body", demo, 0,
                [&] {
                    signInWithEmptyRecordCode();
                    backend.scriptOnce("GET", kAffiliate, FakeAnswer::hang());
                },
                "referral-loading",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("GET", kAffiliate));
                    EXPECT_FALSE(shown("referral-tabs"));
                    EXPECT_TRUE(shown("referral-tab-bar"));
                    const QRectF body = sceneBox(find("referral-loading"));
                    const QRectF spinner = sceneBox(find("referral-loading-spinner"));
                    EXPECT_TRUE(body.contains(spinner));
                    EXPECT_NEAR(spinner.center().x(), body.center().x(), 1);
                    EXPECT_NEAR(spinner.center().y(), body.center().y(), 1);
                    EXPECT_GT(body.top(), sceneBox(find("referral-tab-bar")).bottom() - 1);
                },
                [&] {
                    drainRequests();
                    EXPECT_TRUE(waitShown("referral-tabs"));
                    EXPECT_FALSE(shown("referral-loading"));
                }},
            // The code on its way: "..." in the box and no link row yet.
            {"invite-loading", demo, 0, [&] { backend.scriptOnce("GET", kAffiliate, FakeAnswer::hang()); },
                "referral-code-card",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("GET", kAffiliate));
                    EXPECT_FALSE(shown("referral-loading"));
                    EXPECT_EQ(textOf("referral-code-text"), "...");
                    EXPECT_FALSE(shown("referral-short-link-row"));
                    EXPECT_FALSE(shown("referral-main-link-row"));
                },
                nullptr},
            // A user without a code and no short domains.
            {"invite-empty", demo, 0,
                [&] {
                    backend.script("GET", kAffiliate,
                        FakeAnswer::success(Json {{"id", 1001}, {"code", ""}, {"tier", 1}, {"total_count", 0}}));
                    catalogue.rule["referral_short_domains"] = Json::array();
                },
                "referral-code-card",
                [&](const Variant&) {
                    ASSERT_TRUE(testing_support::waitUntil([&] { return !api->isLoading(); }));
                    EXPECT_EQ(textOf("referral-code-text"), "");
                    EXPECT_FALSE(shown("referral-short-link-row"));
                    EXPECT_FALSE(shown("referral-main-link-row"));
                    EXPECT_TRUE(shown("referral-tier-badge"));
                },
                nullptr},
            {"invite-filled", demo, 0,
                [&] {
                    // The shop loaded the bonuses: the poster tells the
                    // referral bonus's 7 days.
                    awaitVoid(api->loadBonuses());
                },
                "referral-poster", [&](const Variant& v) { checkFilledInvite(v); }, nullptr},
            // The tiers tab with its rules and downline on their way: the
            // defaults, no level card.
            {"tiers-loading", demo, 1,
                [&] {
                    backend.script("GET", kRule, FakeAnswer::hang());
                    backend.script("POST", kAffiliate, FakeAnswer::hang());
                },
                "referral-tiers-tab",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("POST", kAffiliate));
                    EXPECT_TRUE(shown("referral-no-tier-rules"));
                    EXPECT_FALSE(shown("referral-first-commission"));
                    EXPECT_EQ(shownRun("referral-level-card-"), 0);
                    EXPECT_FALSE(shown("referral-next-tier"));
                },
                nullptr},
            {"tiers-empty", admin, 1,
                [&] {
                    catalogue.rule["default_commission_rates"] = Json::array();
                    catalogue.rule["first_commission_rates"] = Json::array();
                },
                "referral-no-tier-rules",
                [&](const Variant&) {
                    EXPECT_FALSE(shown("referral-first-commission"));
                    EXPECT_EQ(shownRun("referral-level-card-"), 0);
                    EXPECT_FALSE(shown("referral-next-tier"));
                },
                nullptr},
            // Tier 2 of three: the first-payment card, two levels and Gold
            // next, by 3 of 20 members.
            {"tiers-filled", demo, 1, nullptr, "referral-next-tier",
                [&](const Variant&) {
                    EXPECT_TRUE(shown("referral-first-commission"));
                    EXPECT_FALSE(shown("referral-no-tier-rules"));
                    EXPECT_EQ(shownRun("referral-level-card-"), 2);
                    ASSERT_TRUE(testing_support::waitUntil([&] {
                        return textOf("referral-members-figure") == QStringLiteral("3 / 20");
                    })) << textOf("referral-members-figure").toStdString();
                    // Cards stand apart.
                    EXPECT_LE(
                        sceneBox(find("referral-level-card-1")).bottom(), sceneBox(find("referral-next-tier")).top());
                },
                nullptr},
            {"team-loading", demo, 2, [&] { backend.script("POST", kAffiliate, FakeAnswer::hang()); },
                "referral-team-tab",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("POST", kAffiliate));
                    EXPECT_TRUE(shown("referral-team-empty"));
                    EXPECT_FALSE(shown("referral-team-row-0"));
                },
                nullptr},
            {"team-empty", admin, 2, nullptr, "referral-team-empty",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("POST", kAffiliate));
                    EXPECT_FALSE(shown("referral-team-row-0"));
                },
                nullptr},
            // Noor (two commissions) before Mika on level 1, then Lee on
            // level 2.
            {"team-filled", demo, 2, nullptr, "referral-team-row-2",
                [&](const Variant&) {
                    EXPECT_EQ(shownRun("referral-team-row-"), 3);
                    EXPECT_EQ(textOf("referral-team-commission-0"), "A$48.00");
                    EXPECT_EQ(textOf("referral-team-commission-1"), "A$18.00");
                    // Lee's purchase paid its own referrer, not this user.
                    EXPECT_EQ(textOf("referral-team-commission-2"), "A$0.00");
                    EXPECT_FALSE(shown("referral-team-divider-2"));
                    EXPECT_TRUE(shown("referral-team-divider-1"));
                    // The card holds its rows, and scrolls with them.
                    EXPECT_TRUE(sceneBox(find("referral-team-card")).contains(sceneBox(find("referral-team-row-2"))));
                },
                nullptr},
            {"earnings-loading", demo, 3,
                [&] {
                    backend.script("GET", kCommission, FakeAnswer::hang());
                    backend.script("POST", kCommission, FakeAnswer::hang());
                },
                "referral-earnings-tab",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("GET", kCommission));
                    EXPECT_EQ(textOf("referral-earnings-amount"), "A$0.00");
                    EXPECT_EQ(textOf("referral-commission-count"), "0");
                    EXPECT_TRUE(shown("referral-commission-empty"));
                },
                nullptr},
            {"earnings-empty", admin, 3, nullptr, "referral-commission-empty",
                [&](const Variant&) {
                    ASSERT_TRUE(waitRequest("POST", kCommission));
                    EXPECT_EQ(textOf("referral-earnings-amount"), "A$0.00");
                    EXPECT_EQ(textOf("referral-commission-count"), "0");
                    EXPECT_FALSE(shown("referral-commission-row-0"));
                },
                nullptr},
            // Four records, newest first; the year shows the total.
            {"earnings-filled", demo, 3, nullptr, "referral-commission-row-3",
                [&](const Variant&) {
                    EXPECT_EQ(textOf("referral-commission-count"), "4");
                    EXPECT_FALSE(shown("referral-commission-empty"));
                    EXPECT_EQ(textOf("referral-commission-badge-0"), "D1");
                    EXPECT_EQ(textOf("referral-commission-badge-1"), "D2");
                    EXPECT_EQ(textOf("referral-commission-amount-1"), "+A$2.50");
                    EXPECT_TRUE(sceneBox(find("referral-commission-history"))
                                    .contains(sceneBox(find("referral-commission-row-3"))));
                    state()->setProperty("earningsPeriod", QStringLiteral("year"));
                    EXPECT_EQ(textOf("referral-earnings-amount"), "A$68.50");
                    // The amount stays inside the summary card.
                    EXPECT_TRUE(sceneBox(find("referral-earnings-summary"))
                                    .contains(sceneBox(find("referral-earnings-amount"))));
                },
                nullptr},
            // The shop's share-bonus sheet over the page, the first target
            // chosen; a tap picks another.
            {"share-dialog", demo, 0, [&] { awaitVoid(api->loadBonuses()); }, "referral-code-card",
                [&](const Variant& v) {
                    quorval::ReferralShare opener;
                    ASSERT_TRUE(opener.openShareDialog(page(), QVariantMap {{"name", "share_bonus"}}));
                    ASSERT_TRUE(waitShown("referral-share-sheet"));
                    // It slides up.
                    testing_support::spin(400ms);
                    EXPECT_EQ(shownRun("referral-share-target-"), 3);
                    const auto selected = [&](int target) {
                        return find(QStringLiteral("referral-share-target-") + QString::number(target))
                            ->property("selected")
                            .toBool();
                    };
                    EXPECT_TRUE(selected(0));
                    EXPECT_FALSE(selected(2));
                    const QRectF sheet = sceneBox(find("referral-share-sheet"));
                    EXPECT_NEAR(sheet.bottom(), stage->window().height(), 1);
                    EXPECT_NEAR(sheet.center().x(), v.width / 2.0, 1);
                    // A tap picks the third target.
                    click("referral-share-target-2");
                    EXPECT_TRUE(testing_support::waitUntil([&] { return selected(2) && !selected(0); }));
                    EXPECT_TRUE(shown("referral-share-button"));
                },
                nullptr},
        };
    }
};

} // namespace

// Every state once, light, 1280 wide, in English.
TEST_F(ReferralViewTest, EachStateShowsWhatItShould)
{
    for (const State& s : states()) {
        run(s, Variant {QStringLiteral("en"), false, 1280});
        if (HasFatalFailure())
            return;
    }
}

// A mirrored page in the dark theme: the tabs, the next tier, the amounts
// and the dates start at the right edge, a brand name like the system
// share's own name; the codes and links keep reading left to right (the
// invite state's own checks); ink on the primary fill stays readable.
TEST_F(ReferralViewTest, AMirroredPageStartsAtTheRight)
{
    const auto startsAtRight = [&](const char* key) {
        SCOPED_TRACE(key);
        QQuickItem* item = find(QString::fromLatin1(key));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->property("effectiveHorizontalAlignment").toInt(), Qt::AlignRight);
        EXPECT_NEAR(sceneBox(item).right(), sceneBox(item->parentItem()).right(), 1);
    };
    const std::map<std::string, std::function<void()>> extra {
        {"invite-filled",
            [&] {
                EXPECT_NEAR(sceneBox(find("referral-tab-0")).right(), sceneBox(find("referral-tab-bar")).right(), 1);
                EXPECT_GT(sceneBox(find("referral-tab-0")).left(), sceneBox(find("referral-tab-1")).right());
                const QColor ink = find("referral-tab-label-0")->property("color").value<QColor>();
                EXPECT_EQ(ink, quorval::ThemeState::instance().colors().onPrimary);
                EXPECT_GE(contrast(ink, find("referral-tab-0")->property("color").value<QColor>()), 4.5);
            }},
        {"tiers-filled",
            [&] {
                startsAtRight("referral-next-tier-name");
                startsAtRight("referral-members-figure");
            }},
        {"earnings-filled",
            [&] {
                startsAtRight("referral-earnings-amount");
                startsAtRight("referral-commission-title-0");
            }},
        {"share-dialog",
            [&] {
                EXPECT_EQ(find("referral-share-target-name-1")->property("effectiveHorizontalAlignment").toInt(),
                    Qt::AlignRight);
            }},
    };
    for (State s : states()) {
        const auto more = extra.find(s.name);
        if (more == extra.end())
            continue;
        s.check = [check = s.check, more = more->second](const Variant& v) {
            check(v);
            more();
        };
        run(s, Variant {QStringLiteral("ar"), true, 720});
    }
}

// The team and the earnings' records as the page feeds them: a reload that
// changes nothing, another part of the provider or the earnings' period
// tells their views nothing; a changed commission is one change in each; a
// new top earner one insert and one removal; never a reset.
TEST_F(ReferralViewTest, TheTeamAndRecordsTellTheirViewsOnlyWhatChanged)
{
    arrangeDownline(200);
    signIn(fakes::FakeCatalogue::kDemoEmail);
    auto screen = std::make_unique<ReferralScreen>();
    QAbstractItemModel* team = screen->team();
    QAbstractItemModel* records = screen->commissionRecords();
    QAbstractItemModelTester teamTester(team, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester recordsTester(records, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto reload = [&] {
        awaitVoid(screen->loadTab(2, true));
        awaitVoid(screen->loadTab(3, true));
    };
    reload();
    ASSERT_EQ(team->rowCount(), 10);
    ASSERT_EQ(records->rowCount(), 10);
    // Found afresh each time: a new account may move the accounts.
    const auto demo
        = [&]() -> fakes::CatalogueAccount& { return *catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail); };

    struct Told {
        int inserts, removals, changes;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        Told team, records;
    };
    const Case cases[] = {
        {"a reload that changes nothing", reload, {0, 0, 0}, {0, 0, 0}},
        {"another part of the provider changes", [&] { awaitVoid(api->loadBonuses()); }, {0, 0, 0}, {0, 0, 0}},
        {"the earnings' period", [&] { screen->setEarningsPeriod(QStringLiteral("year")); }, {0, 0, 0}, {0, 0, 0}},
        // The top earner's one commission, also the newest record.
        {"one commission changed",
            [&] {
                demo().commissions.back()["amount"] = 199999;
                reload();
            },
            {0, 0, 1}, {0, 0, 1}},
        {"a new member earning the most",
            [&] {
                fakes::CatalogueAccount member;
                member.id = 6000;
                member.uuid = "member-new";
                member.referralCode = "QMNEW";
                member.referrerId = demo().id;
                member.createdAt = QDateTime::currentDateTimeUtc();
                demo().commissions.push_back(Json {{"id", 30000}, {"aff_id", demo().id}, {"src_id", member.id},
                    {"amount", 500000}, {"distance", 1},
                    {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}});
                catalogue.accounts.push_back(member);
                reload();
            },
            {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ModelAnnouncements teamTold(team);
        testing_support::ModelAnnouncements recordsTold(records);
        c.act();
        EXPECT_EQ(teamTold.inserts(), c.team.inserts);
        EXPECT_EQ(teamTold.removals(), c.team.removals);
        EXPECT_EQ(teamTold.changes(), c.team.changes);
        EXPECT_EQ(recordsTold.inserts(), c.records.inserts);
        EXPECT_EQ(recordsTold.removals(), c.records.removals);
        EXPECT_EQ(recordsTold.changes(), c.records.changes);
        EXPECT_EQ(teamTold.moves() + teamTold.resets() + recordsTold.moves() + recordsTold.resets(), 0);
    }
    const QVariantList ranked = testing_support::rowsOf(team);
    EXPECT_EQ(ranked[0].toMap().value("commission").toString(), QStringLiteral("A$5000.00"));
    EXPECT_EQ(ranked[1].toMap().value("commission").toString(), QStringLiteral("A$1999.99"));
    EXPECT_EQ(testing_support::rowsOf(records)[1].toMap().value("amount").toString(), QStringLiteral("+A$1999.99"));

    // A page gone takes no more changes.
    screen->dispose();
    testing_support::ModelAnnouncements told(team);
    demo().commissions.back()["amount"] = 1;
    awaitVoid(api->loadDownline());
    EXPECT_EQ(told.total(), 0);
    drainRequests();
}

// Read halfway down, the team and the earnings keep their place and their
// rows through a refresh that changes the top row's record, a change of
// language and one of theme: the same row on top, at most one new row.
TEST_F(ReferralViewTest, TheTeamAndEarningsKeepThePlaceAcrossRefreshLanguageAndTheme)
{
    struct Tab {
        int index;
        const char* list;
        const char* row;
        const char* method;
        QString path;
    };
    const Tab tabs[] = {
        {2, "referral-team-tab", "referral-team-row-", "POST", kAffiliate},
        {3, "referral-earnings-tab", "referral-commission-row-", "POST", kCommission},
    };
    for (const Tab& t : tabs) {
        SCOPED_TRACE(t.list);
        arrangeDownline(200);
        fakes::CatalogueAccount& demo = *catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
        signIn(fakes::FakeCatalogue::kDemoEmail);
        show(Variant {QStringLiteral("en"), false, 809}, 500);
        openTab(t.index);
        QQuickItem* list = find(QString::fromLatin1(t.list));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(testing_support::waitUntil([&] { return list->property("count").toInt() == 10; }));
        testing_support::scrollToMiddle(list);
        const QString row = QString::fromLatin1(t.row);

        const testing_support::ListStep cases[] = {
            {"a refresh with the top row's record changed",
                [&](int topRow) {
                    // The top row is the member, and the record, that many
                    // from the end.
                    Json& commission = demo.commissions[std::size_t(199 - topRow)];
                    commission["amount"] = commission["amount"].get<std::int64_t>() + 1;
                    const int loads = backend.requestCount(t.method, t.path);
                    click("referral-refresh-button");
                    ASSERT_TRUE(testing_support::waitUntil(
                        [&] { return backend.requestCount(t.method, t.path) > loads && !api->isLoading(); }));
                }},
            {"Chinese", [&](int) { stage->item()->setProperty("locale", QStringLiteral("zh")); }},
            {"the dark theme", [&](int) { quick_testing::showTheme(true); }},
        };
        testing_support::expectKeepsPlaceThrough(list, row, cases);
        // The changed record shows in the row that was there, in Chinese.
        const int top = testing_support::firstRowInView(list);
        const std::int64_t cents = demo.commissions[std::size_t(199 - top)]["amount"].get<std::int64_t>();
        const QString amount = quorval::formatReferralAud(double(cents));
        const QString key = t.index == 2 ? QStringLiteral("referral-team-commission-%1").arg(top)
                                         : QStringLiteral("referral-commission-amount-%1").arg(top);
        EXPECT_TRUE(textOf(key).endsWith(amount)) << textOf(key).toStdString() << " " << amount.toStdString();
        // The texts the state makes follow the language too.
        if (t.index == 3) {
            EXPECT_NE(textOf(QStringLiteral("referral-commission-title-%1").arg(top)), "Referral Commission");
            EXPECT_EQ(textOf("referral-earnings-caption"),
                stage->item()->property("messages").value<QObject*>()->property("thisMonth").toString());
            EXPECT_NE(textOf("referral-earnings-caption"), "This Month");
        }
        drainRequests();
        stage.reset();
        api.reset();
        quick_testing::showTheme(false);
    }
}

// Only with QUORVAL_GALLERY_DIR: every state in both themes, two widths and
// three scripts, checked as it is pictured.
TEST_F(ReferralViewTest, Gallery)
{
    if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
        GTEST_SKIP() << "set QUORVAL_GALLERY_DIR to write the gallery";
    for (const char* locale : {"en", "ja", "ar"})
        for (const bool dark : {false, true})
            for (const int width : {1280, 720})
                for (const State& s : states()) {
                    run(s, Variant {QString::fromLatin1(locale), dark, width});
                    if (HasFatalFailure())
                        return;
                }
}
