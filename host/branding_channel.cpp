/*
 * Checks a "setTitle" call and passes the title on together with the reply. Other methods and bad
 * titles are answered here; with a good title the duty to answer moves to the callback.
 */
#include "branding_channel.h"

#include <QStringDecoder>

std::optional<QString> Utf8ToUtf16(const std::string& bytes)
{
    // Stateless, because the text comes in one piece: a sequence cut off at the end counts as an
    // error instead of being held back for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

std::variant<QString, TitleError> ReadTitleArgument(const engine::EncodableValue& arguments)
{
    const auto* text = arguments.getIf<std::string>();
    if (!text || text->empty())
        return TitleError {"invalid_title", "A title is required"};
    auto title = Utf8ToUtf16(*text);
    if (!title)
        return TitleError {"invalid_title", "Invalid UTF-8 title"};
    return *title;
}

QString InitialTitle(unsigned short uiLanguageId)
{
    // The low 10 bits are the primary language: 0x0804 and 0x0404 both give 4, while 0x0409 gives
    // 9.
    constexpr unsigned short kPrimaryLanguageMask = 0x3FF;
    constexpr unsigned short kChinese = 4;
    return (uiLanguageId & kPrimaryLanguageMask) == kChinese ? QStringLiteral("夸沃瓦尔") : QStringLiteral("Quorval");
}

void HandleBrandingCall(const engine::MethodCall& call, engine::MethodResult result,
    const std::function<void(QString title, engine::MethodResult result)>& setTitle)
{
    if (call.method != "setTitle") {
        result.notImplemented();
        return;
    }
    auto title = ReadTitleArgument(call.arguments);
    if (const auto* error = std::get_if<TitleError>(&title)) {
        result.error(error->code, error->message);
        return;
    }
    // The reply is moved away here, so nothing after this may answer through it.
    setTitle(std::get<QString>(std::move(title)), std::move(result));
}
