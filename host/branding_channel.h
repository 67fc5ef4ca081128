#pragma once

// The branding channel "brenmoor/branding": the app sets the window title.

#include "channels/method_channel.h"

#include <QString>

#include <functional>
#include <variant>

inline constexpr char kBrandingChannel[] = "brenmoor/branding";

struct TitleError {
    std::string code;
    std::string message;
};

// The title that "setTitle" asks for, or the error to answer.
std::variant<QString, TitleError> ReadTitleArgument(const engine::EncodableValue& arguments);

// Strict UTF-8 to UTF-16: invalid sequences, and a result without any
// character, give nothing.
std::optional<QString> Utf8ToUtf16(const std::string& bytes);

// The window's first title: the Chinese name when the user's UI language
// is Chinese in any variant (primary language 4), else "Quorval".
QString InitialTitle(unsigned short uiLanguageId);

// Answers one call on the branding channel; `setTitle` runs the title change
// (the caller puts it on the GUI thread) and answers when it is done.
void HandleBrandingCall(const engine::MethodCall& call, engine::MethodResult result,
    const std::function<void(QString title, engine::MethodResult result)>& setTitle);
