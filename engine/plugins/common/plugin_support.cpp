/*
 * Turns codec values into Qt text or plain numbers, with an empty result for a value of the wrong
 * type, and moves the answering of a call onto a given runner.
 */
#include "plugins/common/plugin_support.h"

#include "plugins/platform_plugins.h"

#include <QStringDecoder>

namespace engine::plugins {

std::optional<QString> textValue(const EncodableValue& value)
{
    const auto* bytes = value.getIf<std::string>();
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes->data(), qsizetype(bytes->size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<double> numberValue(const EncodableValue& value)
{
    // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes 9007199254740992.
    if (value.isInteger())
        return double(value.integerValue());
    if (const auto* real = value.getIf<double>())
        return *real;
    return std::nullopt;
}

const EncodableValue* member(const EncodableMap& map, std::string_view key)
{
    const EncodableValue* found = map.find(key);
    return found && !found->isNull() ? found : nullptr;
}

MethodResponse invalidArguments(std::string message)
{
    return MethodResponse::error(kInvalidArgs, std::move(message));
}

void answerOn(const std::shared_ptr<TaskRunner>& runner, MethodResult result, std::function<MethodResponse()> work)
{
    runner->post([result = std::move(result), work = std::move(work)]() mutable { result.respond(work()); });
}

} // namespace engine::plugins
