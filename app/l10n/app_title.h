#pragma once

#include <QString>

namespace quorval {

class AppLocalizations;

// The application's name as the window caption and the app configuration
// show it: the name message of the set, or the product name outside the
// localisation.
QString generatedTitle(const AppLocalizations* messages);

} // namespace quorval
