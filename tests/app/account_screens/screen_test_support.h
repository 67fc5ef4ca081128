#pragma once

// The sign-in and registration states over the real ApiProvider and the
// fake catalogue: the snack bars and the router's calls are recorded, the
// state's waits run on a hand-moved clock.

#include "account/account_screen_support.h"
#include "app/api/account_test_support.h"
#include "app/core/manual_clock.h"
#include "core/app_locale.h"
#include "core/services/tap_throttle.h"
#include "l10n/app_localizations.h"

#include <QStringList>

namespace screen_testing {

using provider_testing::FakeAnswer;
using provider_testing::FakeCatalogue;
using provider_testing::Json;
using quorval::AccountMessageKind;

struct Shown {
    AccountMessageKind kind;
    QString text;
};

class ScreenFixture : public provider_testing::AccountFixture {
protected:
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    std::vector<Shown> shown;
    QStringList navigations;
    bool hasPageBelow = false;
    // The path of the screen below, when there is one.
    QString pathBelow;
    bool withProvider = true;
    // The texts the states show without a view.
    std::unique_ptr<quorval::AppLocalizations> en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));

    void SetUp() override
    {
        AccountFixture::SetUp();
        quorval::TapThrottle::instance().resetForTesting();
    }
    void TearDown() override
    {
        quorval::TapThrottle::instance().resetForTesting();
        AccountFixture::TearDown();
    }

    quorval::AccountScreenDependencies dependencies()
    {
        quorval::AccountScreenDependencies deps;
        deps.clock = clock;
        deps.findApi = [this] { return withProvider ? api.get() : nullptr; };
        deps.showMessage = [this](QQuickItem*, AccountMessageKind kind, const QString& text) {
            shown.push_back({kind, text});
        };
        deps.navigation.go = [this](const QString& location) { navigations << QStringLiteral("go ") + location; };
        deps.navigation.push = [this](const QString& location) { navigations << QStringLiteral("push ") + location; };
        deps.navigation.pop = [this](const QVariant& result) {
            navigations << QStringLiteral("pop ") + result.toString();
            return hasPageBelow;
        };
        deps.navigation.canPop = [this] { return hasPageBelow; };
        deps.navigation.pathBelow = [this] { return hasPageBelow ? pathBelow : QString(); };
        return deps;
    }

    QString lastShown() const { return shown.empty() ? QString() : shown.back().text; }
    std::optional<AccountMessageKind> lastKind() const
    {
        return shown.empty() ? std::nullopt : std::optional<AccountMessageKind>(shown.back().kind);
    }
};

} // namespace screen_testing
