/*
 * Turns the call's untyped arguments into a ShareRequest, or into the first error found.
 * readShareRequest goes through text, files and origin in that order, leaving each file map to
 * readFile and the anchor to readOrigin, and checks last that there is something to share. Nothing
 * is read from disk here: paths are checked for form only.
 */
#include "plugins/share/share_request.h"

#include "plugins/common/plugin_support.h"
#include "plugins/platform_plugins.h"

#include <QDir>

namespace engine::plugins {

namespace {

using FileOrError = std::variant<ShareFile, MethodResponse>;

FileOrError readFile(const EncodableValue& value, std::size_t index)
{
    const std::string which = "files[" + std::to_string(index) + "]";
    const auto* map = value.getIf<EncodableMap>();
    if (!map)
        return invalidArguments(which + " must be a map");
    const EncodableValue* path = member(*map, share::kPath);
    const EncodableValue* data = member(*map, share::kData);
    // Equal means both keys were found or neither was, so exactly one pointer is set past this
    // line and the else branch below can use data without a null check.
    if ((path != nullptr) == (data != nullptr))
        return invalidArguments(which + " must hold either \"path\" or \"data\"");

    ShareFile file;
    if (path) {
        auto text = textValue(*path);
        if (!text || text->isEmpty() || text->contains(QChar(0)) || !QDir::isAbsolutePath(*text))
            return invalidArguments(which + ".path must be an absolute path as a UTF-8 text");
        // Resolves ".." and doubled slashes as text: "/a/../b//c.png" becomes "/b/c.png". An
        // absolute path never cleans to an empty one, so inMemory() stays false for this file.
        file.path = QDir::cleanPath(*text);
    } else {
        const auto* bytes = data->getIf<EncodableBytes>();
        if (!bytes)
            return invalidArguments(which + ".data must be a byte list");
        // Copies the bytes, so the file does not depend on the arguments' lifetime. An empty byte
        // list is accepted.
        file.data = QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    }
    if (const EncodableValue* mimeType = member(*map, share::kMimeType)) {
        auto text = textValue(*mimeType);
        if (!text)
            return invalidArguments(which + ".mimeType must be a UTF-8 text");
        file.mimeType = *text;
    }
    return file;
}

// Needs all four numbers: with x, y and width but no height the result is none, which the caller
// turns into an error.
std::optional<QRectF> readOrigin(const EncodableMap& map)
{
    const auto number = [&map](const char* key) -> std::optional<double> {
        const EncodableValue* value = map.find(std::string_view(key));
        return value ? numberValue(*value) : std::nullopt;
    };
    const auto x = number(share::kX);
    const auto y = number(share::kY);
    const auto width = number(share::kWidth);
    const auto height = number(share::kHeight);
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRectF(*x, *y, *width, *height);
}

} // namespace

std::variant<ShareRequest, MethodResponse> readShareRequest(const EncodableValue& arguments)
{
    const auto* map = arguments.getIf<EncodableMap>();
    if (!map)
        return invalidArguments("share takes a map with \"text\" and/or \"files\"");

    ShareRequest request;
    if (const EncodableValue* text = member(*map, share::kText)) {
        auto decoded = textValue(*text);
        if (!decoded)
            return invalidArguments("\"text\" must be a UTF-8 text");
        request.text = *decoded;
    }
    if (const EncodableValue* files = member(*map, share::kFiles)) {
        const auto* list = files->getIf<EncodableList>();
        if (!list)
            return invalidArguments("\"files\" must be a list");
        for (std::size_t i = 0; i < list->size(); ++i) {
            auto file = readFile((*list)[i], i);
            if (auto* error = std::get_if<MethodResponse>(&file))
                return std::move(*error);
            request.files.push_back(std::get<ShareFile>(std::move(file)));
        }
    }
    if (const EncodableValue* origin = member(*map, share::kOrigin)) {
        const auto* originMap = origin->getIf<EncodableMap>();
        request.origin = originMap ? readOrigin(*originMap) : std::nullopt;
        if (!request.origin)
            return invalidArguments("\"origin\" must be a map of the numbers x, y, width and height");
    }
    // Comes after both parts are read, since either may be absent or empty alone. An empty text
    // with an empty list is refused, and so is an origin by itself.
    if (request.text.isEmpty() && request.files.empty())
        return invalidArguments("Nothing to share: the text is empty and there are no files");
    return request;
}

} // namespace engine::plugins
