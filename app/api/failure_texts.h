#pragma once

// What a person reads when an operation fails because of the client itself
// or its way to the backend: the transport's own words ("Network error:
// Connection refused", "Request timeout", a TLS or name failure, no
// endpoint known) become the localised text for their cause; the
// backend's own messages are kept as they are.

#include "api/login_texts.h"
#include "api/network_manager.h"

#include <QString>

#include <optional>

class QQuickItem;

namespace quorval {

class AppLocalizations;

// The texts for each reason endpoint discovery can fail for, localised,
// with the support address (the sign-in screen's texts too).
DiscoveryFailureMessages discoveryFailureMessages(const AppLocalizations& messages);

// Whether `text` is a failure text of the client's transport or of a
// request made with no endpoint known.
bool isTransportFailureText(const QString& text);

// The readable text for a failure text: the transport's words by their
// cause (refused, timed out or closed: the server is unreachable; a name
// that did not resolve or a network that is gone: no network; anything
// else, a TLS failure among them: the generic connection text), a request
// without an endpoint by the reason `discovery` recorded, an answer the
// client could not read by the generic error; any other text unchanged.
QString readableFailureText(
    const QString& text, const AppLocalizations& messages, const std::optional<DiscoveryFailure>& discovery);

// The same in the language of the view's nearest localisation (English
// without one), with the reason the request core holds now.
QString readableFailureText(const QString& text, const QQuickItem* context);

// Puts readableFailureText in front of every error and warning snack bar.
void installReadableFailureTexts();

} // namespace quorval
