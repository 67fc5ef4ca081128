#pragma once

// The message sets the wallet's pure functions read, and the records'
// clock held still.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app_constants.h"
#include "core/app_locale.h"
#include "core/utc_date.h"
#include "l10n/app_localizations.h"

#include <map>
#include <memory>
#include <string>

namespace wallet_testing {

using Json = nlohmann::ordered_json;

inline const quorval::AppLocalizations& messagesFor(const char* code)
{
    static std::map<std::string, std::unique_ptr<quorval::AppLocalizations>> sets;
    auto& set = sets[code];
    if (!set)
        set = quorval::AppLocalizations::forLocale(quorval::localeFromCode(QString::fromLatin1(code)));
    return *set;
}

inline const quorval::AppLocalizations& english()
{
    return messagesFor("en");
}

// The records' clock held at one moment for the test's scope.
class FixedNow {
public:
    explicit FixedNow(quorval::TimePoint at)
        : override_([at] { return at; })
    {
    }

private:
    quorval::DateClockOverride override_;
};

inline quorval::TimePoint utc(const char* iso)
{
    return quorval::parseUtcDate(std::string_view(iso)).time;
}

} // namespace wallet_testing
