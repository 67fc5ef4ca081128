// The share sheet's bonus claim against the fake catalogue: its outcome is
// told after the sheet is gone, in the language shown when the claim
// answers, even when the language changed while it was on its way.

#include "provider_test_support.h"
#include "support/freed_memory.h"

#include "core/provider_tree.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "referral/referral_share_dialog.h"

#include <QQuickItem>

using namespace provider_testing;
using quorval::AppLocalizations;
using quorval::ReferralShareDialog;

namespace {

using testing_support::FreedMemoryScribbled;

// The root view's provider tree, as far as the sheet looks it up.
class ProvidersOf final : public QObject, public quorval::ApiProviderSource {
public:
    ApiProvider* api = nullptr;
    ApiProvider& apiProvider() override { return *api; }
};

class ShareClaimTest : public BackendProviderFixture {
protected:
    std::unique_ptr<ApiProvider> api;
    ProvidersOf providers;
    QStringList shown;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The held claim stays within every limit.
        timing->scale[quorval::ApiWait::guardLimit] = 0.3;
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
        providers.api = api.get();
        quorval::ProviderTree::instance().setTree(&providers);
    }

    void TearDown() override
    {
        quorval::ProviderTree::instance().clearTree(&providers);
        api.reset();
        BackendProviderFixture::TearDown();
    }

    // The sheet with the app's own provider and texts; WhatsApp opens.
    std::unique_ptr<ReferralShareDialog> sheetFor(const QString& bonus)
    {
        ReferralShareDialog::Dependencies d;
        d.showMessage = [this](bool error, const QString& text) {
            shown << (error ? QStringLiteral("error: ") : QStringLiteral("success: ")) + text;
        };
        d.canLaunch = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        d.openUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        d.markShareBonusPending = [] {};
        auto sheet = std::make_unique<ReferralShareDialog>(d);
        sheet->setBonus({{QStringLiteral("name"), bonus}});
        return sheet;
    }
};

} // namespace

TEST_F(ShareClaimTest, AClaimAnsweredAfterALanguageChangeIsToldInTheNewLanguage)
{
    const auto german = AppLocalizations::forLocale(quorval::localeFromCode("de"));
    struct Case {
        const char* name;
        QString bonus;
        QString shown;
    };
    const Case cases[] = {
        {"claimed", QStringLiteral("share_bonus"), QStringLiteral("success: ") + german->bonusClaimedSuccessfully()},
        {"refused", QStringLiteral("weekly_share"), QStringLiteral("error: ") + german->failedToClaimBonus()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreedMemoryScribbled scribbled;
        shown.clear();
        quorval::LocalizationScope scope;
        scope.setLocaleName(QStringLiteral("en"));
        auto* view = new QQuickItem;
        view->setParentItem(&scope);
        auto sheet = sheetFor(c.bonus);
        sheet->attach(view);

        backend.hold("POST", QStringLiteral("/v1/bonus"));
        auto run = sheet->share(1);
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        EXPECT_FALSE(sheet->isOpen());
        // The sheet goes away, and the user picks another language: the
        // English set is deleted while the claim is on its way.
        sheet.reset();
        delete view;
        scope.setLocaleName(QStringLiteral("de"));
        backend.release();
        ASSERT_TRUE(testing_support::runTask(std::move(run)));
        EXPECT_EQ(shown, QStringList {c.shown});
    }
}
