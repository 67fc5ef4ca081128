#pragma once

// The payment sheet's error texts: what a backend answer, a transport
// failure or a promo check's refusal shows. The server's own message is
// never shown; it only picks one of the localised texts.

#include "l10n/app_localizations.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorval {

QString stripErrorClassPrefix(const QString& message);
bool isNetworkErrorText(const QString& text);
// A failure the transport names only as a lost network or connection is
// "no network" when the machine's own check says it is offline, else the
// server is unreachable; `offline` is that check, which the two-argument
// form reads from the connectivity service's latest reading.
QString networkErrorMessage(const AppLocalizations& t, const QString& text, bool offline);
QString networkErrorMessage(const AppLocalizations& t, const QString& text);
// The connectivity service has a reading, and it is offline.
bool machineKnownOffline();
std::optional<QString> knownPaymentError(const AppLocalizations& t, std::int64_t code, const QString& message);
QString mapPaymentError(const AppLocalizations& t, std::int64_t code, const QString& message);
QString mapPaymentException(const AppLocalizations& t, const QString& error);
bool isMethodValidationError(const QString& message);
// As mapPaymentError, but codes 400 and 404 read as an invalid code.
QString promoFailureText(const AppLocalizations& t, std::int64_t code, const QString& message);

} // namespace quorval
