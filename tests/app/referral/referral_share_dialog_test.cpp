// The share-bonus sheet with fake clients: the exact share links, what
// counts as a share, what is claimed, and one share for two quick presses.

#include "api/api_client.h"
#include "core/services/share_sheet.h"
#include "referral/referral_share_dialog.h"
#include "support/test_support.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using namespace quorval;

namespace {

// Carries a signal and nothing else. A coroutine that awaits released() stays suspended until the
// test emits it, which lets a test act while a share is still in progress.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// Each dialog gets a copy of the fixture's instance. Plain fields are therefore fixed when the
// copy is made, while claims and gate are pointers, so the copies still write to the fixture's
// list and wait on the test's gate.
class FakeSource final : public ReferralShareSource {
public:
    QString code = QStringLiteral("DEMO42");
    std::optional<nlohmann::ordered_json> user;
    QVariantList domains {QStringLiteral("go.quorval.test")};
    bool claimAnswer = true;
    QStringList* claims = nullptr;
    Gate* gate = nullptr;
    // The session ends while the claim is on its way.
    bool endSessionWhileClaiming = false;

    QCoro::Task<> loadReferralCode() override
    {
        // Without a gate the load finishes at once. With one, only an emission that comes after
        // this await counts, since a signal sent earlier is not remembered.
        if (gate)
            co_await qCoro(gate, &Gate::released);
    }
    QString referralCode() const override { return code; }
    std::optional<nlohmann::ordered_json> currentUser() const override { return user; }
    QCoro::Task<> loadReferralShortDomains() override { co_return; }
    QVariantList referralShortDomains() const override { return domains; }
    QCoro::Task<bool> claimBonus(QString name) override
    {
        // Recorded before the session can end and before the answer is given, so the list holds
        // claims that were sent, whatever became of them.
        claims->append(name);
        if (endSessionWhileClaiming)
            ApiClient::instance().endSession();
        co_return claimAnswer;
    }
};

// Records the text of each call, even when the prepared answer is a dismissal or a failure. A text
// in the list therefore shows that the sheet was asked, not that anything was shared.
class FakeSheet final : public ShareSheet {
public:
    ShareOutcome answer {ShareOutcome::Kind::shared, {}};
    QStringList texts;
    // The user signs out (or in as someone else) while the sheet is up.
    bool endSessionWhileShown = false;
    QCoro::Task<ShareOutcome> share(QString text, QList<SharedFile>, QRectF) override
    {
        texts << text;
        // The session ends before the outcome is returned, so the caller receives an ordinary
        // "shared" answer and has to notice the change of session by itself.
        if (endSessionWhileShown)
            ApiClient::instance().endSession();
        co_return answer;
    }
};

class ShareDialogTest : public ::testing::Test {
protected:
    FakeSource source;
    FakeSheet sheet;
    QStringList claims;
    QStringList urls;
    QStringList shown;
    bool canLaunch = true;
    bool opens = true;
    int pending = 0;
    int closes = 0;

    void SetUp() override
    {
        // Must be set before a dialog copies the source, because claimBonus writes through this
        // pointer without checking it.
        source.claims = &claims;
        setShareSheetForTesting(&sheet);
    }
    // The registered sheet is a member of the fixture, so the global pointer has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { setShareSheetForTesting(nullptr); }

    std::unique_ptr<ReferralShareDialog> dialog(
        QVariantMap bonus = {{QStringLiteral("name"), QStringLiteral("share_bonus")}})
    {
        ReferralShareDialog::Dependencies d;
        // Copies the source as it stands when the dialog asks for it. Tests set its fields before
        // they share; later changes do not reach a copy already made.
        d.source = [this]() -> std::unique_ptr<ReferralShareSource> { return std::make_unique<FakeSource>(source); };
        d.showMessage = [this](bool error, const QString& text) {
            shown << (error ? QStringLiteral("error: ") : QStringLiteral("success: ")) + text;
        };
        d.canLaunch = [this](QUrl url) -> QCoro::Task<bool> {
            // Logged when the launch is checked, not when it is opened, so a refused launch leaves
            // an entry too. FullyEncoded keeps the percent escapes, which the exact comparison of
            // links depends on.
            urls << url.toString(QUrl::FullyEncoded);
            co_return canLaunch;
        };
        d.openUrl = [this](QUrl) -> QCoro::Task<bool> { co_return opens; };
        d.markShareBonusPending = [this] { ++pending; };
        auto made = std::make_unique<ReferralShareDialog>(d);
        made->setBonus(bonus);
        QObject::connect(made.get(), &ReferralShareDialog::closeRequested, [this] { ++closes; });
        return made;
    }
};

// The whole message is encoded as a single query value: the colon after the code becomes %3A and
// the slashes of both links become %2F, so nothing in it can end the value or start another
// parameter.
const QString kMessage = QStringLiteral(
    "Use%20my%20referral%20code%20DEMO42%3A%20download%20directly%20from%20https%3A%2F%2Fgo.quorval.test%2F97853747%2F"
    "DEMO42%20or%20check%20official%20website%20https%3A%2F%2Fwww.quorval.example%2Fr%2FDEMO42");
const QString kShortLink = QStringLiteral("https%3A%2F%2Fgo.quorval.test%2F97853747%2FDEMO42");

} // namespace

TEST_F(ShareDialogTest, ShareLinksAreExact)
{
    struct Case {
        int target;
        QString url;
    };
    // WhatsApp takes the message alone. Telegram takes the short link as url and the message,
    // which contains the same link, as text.
    const Case cases[] = {
        {1, QStringLiteral("https://wa.me/?text=") + kMessage},
        {2, QStringLiteral("https://t.me/share/url?url=") + kShortLink + QStringLiteral("&text=") + kMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        urls.clear();
        claims.clear();
        auto sheetState = dialog();
        ASSERT_TRUE(testing_support::runTask(sheetState->share(c.target)));
        EXPECT_EQ(urls, QStringList {c.url});
        EXPECT_EQ(claims, QStringList {QStringLiteral("share_bonus")});
        EXPECT_EQ(closes, 1);
        closes = 0;
    }
    // Unlike closes, pending is not reset inside the loop, so it adds up to one mark for each of
    // the two shares.
    EXPECT_EQ(pending, 2);
    EXPECT_EQ(shown.last(), QStringLiteral("success: Bonus claimed successfully!"));
}

TEST_F(ShareDialogTest, OnlyAShareThatWentOutClaims)
{
    using Kind = ShareOutcome::Kind;
    // For targets 1 and 2 the outcome turns on canLaunch and opens; for target 0 it turns on
    // sheetAnswer.
    struct Case {
        const char* name;
        int target;
        bool canLaunch;
        bool opens;
        Kind sheetAnswer;
        QStringList shown;
        bool claimed;
    };
    const QString whatsapp = QStringLiteral("error: Could not open WhatsApp");
    const QString telegram = QStringLiteral("error: Could not open Telegram");
    const Case cases[] = {
        {"refused launch", 1, false, true, Kind::shared, {whatsapp}, false},
        {"launch that failed", 2, true, false, Kind::shared, {telegram}, false},
        {"dismissed sheet", 0, true, true, Kind::dismissed, {}, false},
        {"failed sheet", 0, true, true, Kind::failed, {QStringLiteral("error: Could not open System Share")}, false},
        // The desktop's sheet is the clipboard: the user is told the
        // message waits there.
        {"shared through the sheet", 0, true, true, Kind::shared,
            {QStringLiteral("success: Copied to clipboard"), QStringLiteral("success: Bonus claimed successfully!")},
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canLaunch = c.canLaunch;
        opens = c.opens;
        // The detail text goes with every kind of answer, yet no expected message contains it: a
        // failed sheet is reported in the dialog's own words.
        sheet.answer = ShareOutcome {c.sheetAnswer, QStringLiteral("no sheet")};
        shown.clear();
        claims.clear();
        pending = 0;
        auto sheetState = dialog();
        ASSERT_TRUE(testing_support::runTask(sheetState->share(c.target)));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(claims.size(), c.claimed ? 1 : 0);
        EXPECT_EQ(pending, c.claimed ? 1 : 0);
        EXPECT_FALSE(sheetState->isOpen());
    }
}

// The bonus is the sharing account's: a session that ended while the sheet
// was up claims nothing for whoever is signed in then, and a claim whose
// session ended on the way is told to nobody (the copy before it was told
// while its session lasted).
TEST_F(ShareDialogTest, AShareOfAnEndedSessionClaimsAndTellsNothing)
{
    struct Case {
        const char* name;
        bool endWhileShown;
        bool endWhileClaiming;
        int claims;
        QStringList shown;
    };
    const Case cases[] = {
        {"ended while the sheet was up", true, false, 0, {}},
        {"ended while the claim was on its way", false, true, 1, {QStringLiteral("success: Copied to clipboard")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.endSessionWhileShown = c.endWhileShown;
        source.endSessionWhileClaiming = c.endWhileClaiming;
        shown.clear();
        claims.clear();
        pending = 0;
        auto sheetState = dialog();
        ASSERT_TRUE(testing_support::runTask(sheetState->share(0)));
        EXPECT_EQ(claims.size(), c.claims);
        // The pending mark goes with the claim that was sent, not with its success. In the second
        // case it is set once although the session ended before the answer came.
        EXPECT_EQ(pending, c.claims);
        EXPECT_EQ(shown, c.shown) << shown.join(QStringLiteral("; ")).toStdString();
    }
    sheet.endSessionWhileShown = false;
    source.endSessionWhileClaiming = false;
}

TEST_F(ShareDialogTest, TheCodeComesFromTheProviderOrTheUserRecord)
{
    struct Case {
        const char* name;
        QString code;
        std::optional<nlohmann::ordered_json> user;
        QString message; // empty: nothing shared
        QString shownFirst;
    };
    const QString noCode = QStringLiteral("error: Could not load your referral code. Please try again.");
    // Codes are trimmed, and "..." counts as no code. In the second row the provider's "..." is
    // passed over, then the record's "code" for the same reason, and " REC7 " from "referral_code"
    // is shared as REC7.
    const Case cases[] = {
        {"the provider's code", QStringLiteral(" DEMO42 "), std::nullopt,
            QStringLiteral("Use my referral code DEMO42: check official website https://www.quorval.example/r/DEMO42"),
            {}},
        {"the record's code", QStringLiteral("..."),
            nlohmann::ordered_json {{"code", "..."}, {"referral_code", " REC7 "}},
            QStringLiteral("Use my referral code REC7: check official website https://www.quorval.example/r/REC7"), {}},
        {"no code at all", QStringLiteral("..."), nlohmann::ordered_json {{"code", ""}}, QString(), noCode},
        {"no user record", QString(), std::nullopt, QString(), noCode},
    };
    // With no short domain the message leaves out the direct download part and names only the
    // website.
    source.domains = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.code = c.code;
        source.user = c.user;
        sheet.texts.clear();
        shown.clear();
        claims.clear();
        auto sheetState = dialog({});
        ASSERT_TRUE(testing_support::runTask(sheetState->share(0)));
        // The sheet receives the message as plain text; the percent encoding belongs to the web
        // links.
        EXPECT_EQ(sheet.texts, c.message.isEmpty() ? QStringList {} : QStringList {c.message});
        // Compares the whole list, so after the missing-code error nothing else may be told. Rows
        // that do share leave shownFirst empty and skip this check.
        if (!c.shownFirst.isEmpty()) {
            EXPECT_EQ(shown, QStringList {c.shownFirst});
        }
        // A bonus without a name claims the share bonus.
        EXPECT_EQ(claims, c.message.isEmpty() ? QStringList {} : QStringList {QStringLiteral("share_bonus")});
        EXPECT_FALSE(sheetState->isOpen());
    }
}

TEST_F(ShareDialogTest, TwoQuickPressesShareOnce)
{
    Gate gate;
    // Set before the dialog exists, so that its copy of the source waits on this gate.
    source.gate = &gate;
    auto sheetState = dialog({{QStringLiteral("name"), QStringLiteral("weekly_share")}});
    sheetState->setSelectedTarget(2);
    // The first press runs as far as the gate and stops there, so the second arrives while a share
    // is under way. Had it started another share, the single emission below would release both and
    // two links would be logged.
    sheetState->tapShare();
    sheetState->tapShare();
    Q_EMIT gate.released();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !claims.isEmpty(); }));
    // The claim is logged before the share has finished. This lets the remaining steps, such as
    // the close request, run before they are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(urls.size(), 1);
    EXPECT_EQ(claims, QStringList {QStringLiteral("weekly_share")});
    EXPECT_EQ(closes, 1);
    // A press on the closed sheet does nothing.
    sheetState->tapShare();
    EXPECT_EQ(urls.size(), 1);
}

TEST(ShareTemplatesTest, SixRowsOnPublicHttpsHosts)
{
    ASSERT_EQ(shareTemplates().size(), 6u);
    for (const ShareTemplate& row : shareTemplates()) {
        // The wechat row is the one exempt from the https check.
        if (row.key != QLatin1String("wechat")) {
            EXPECT_TRUE(row.address.startsWith(QLatin1String("https://"))) << row.key.toStdString();
        }
    }
    // Letters and the marks - _ . ! ~ * ' ( ) stay as they are. A space becomes %20, not a plus
    // sign, and é becomes its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(encodeUriComponent(QStringLiteral("a b-_.!~*'()&=/?#é")),
        QStringLiteral("a%20b-_.!~*'()%26%3D%2F%3F%23%C3%A9"));
    // A message that itself holds a placeholder is not filled again.
    EXPECT_EQ(fillShareTemplate(
                  *shareTemplate(QStringLiteral("reddit")), QString(), QStringLiteral("{title}"), QStringLiteral("T")),
        QStringLiteral("https://www.reddit.com/submit?url=%7Btitle%7D&title=T"));
}

#include "referral_share_dialog_test.moc"
