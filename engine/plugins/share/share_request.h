#pragma once

#include "codec/standard_codec.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace engine::plugins {

// One file to share: a file on disk, or bytes held in memory (a captured
// image) when `path` is empty.
struct ShareFile {
    QString path;
    QByteArray data;
    QString mimeType;

    bool inMemory() const { return path.isEmpty(); }
};

struct ShareRequest {
    QString text;
    std::vector<ShareFile> files;
    // Where a share sheet would point from; only a real sheet uses it.
    std::optional<QRectF> origin;
};

// The request, or the error answer that names what is wrong with the
// arguments. A request with neither text nor files is refused: there is
// nothing to share.
std::variant<ShareRequest, MethodResponse> readShareRequest(const EncodableValue& arguments);

} // namespace engine::plugins
