#include "shell/landing/landing_check.h"

#include "l10n/app_localizations.h"

namespace quorval {

const std::array<LandingCheck, 4>& LandingCheck::all()
{
    // Glyphs of the icon font: route, user (outline), shield, and the bolt
    // in a ring, as the font has no circled bolt.
    static const std::array<LandingCheck, 4> checks {{
        {LandingCheckIds::app, 0xF4D7, false, QStringLiteral("App ready")},
        {LandingCheckIds::account, 0xF007, true, QStringLiteral("Account service")},
        {LandingCheckIds::privacy, 0xF3ED, false, QStringLiteral("Public configuration")},
        {LandingCheckIds::simulation, 0xF0E7, false, QStringLiteral("Connection engine"), true},
    }};
    return checks;
}

QString LandingCheck::labelFor(const QString& id, const AppLocalizations* messages)
{
    if (messages) {
        if (id == LandingCheckIds::app)
            return messages->appReady();
        if (id == LandingCheckIds::account)
            return messages->accountService();
        if (id == LandingCheckIds::privacy)
            return messages->publicConfiguration();
        if (id == LandingCheckIds::simulation)
            return messages->connectionEngine();
    }
    for (const LandingCheck& check : all()) {
        if (check.id == id)
            return check.defaultLabel;
    }
    return {};
}

} // namespace quorval
