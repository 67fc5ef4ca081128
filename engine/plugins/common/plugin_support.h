#pragma once

// Helpers every platform plug-in needs: reading the codec's raw values
// as Qt types, and answering a call from the GUI thread.

#include "channels/method_channel.h"
#include "channels/task_runner.h"
#include "codec/encodable_value.h"
#include "codec/standard_codec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine::plugins {

// The codec carries strings as raw bytes: text that is not valid UTF-8 is
// refused here rather than shown or used mangled.
std::optional<QString> textValue(const EncodableValue& value);

// Either integer width or a real.
std::optional<double> numberValue(const EncodableValue& value);

// A map member; a null value counts as absent.
const EncodableValue* member(const EncodableMap& map, std::string_view key);

MethodResponse invalidArguments(std::string message);

// Runs `work` on `runner`'s thread and answers the call with its response
// from there. When that thread has ended the call is dropped, which answers
// "not implemented".
void answerOn(const std::shared_ptr<TaskRunner>& runner, MethodResult result, std::function<MethodResponse()> work);

} // namespace engine::plugins
