#include "core/tunnel_status.h"

#include <QQmlEngine>

namespace quorval {

QString tunnelStatusText(TunnelStatus status)
{
    const std::string_view text = engine::tunnel::statusText(status);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<TunnelStatus> tunnelStatusOf(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    // Anything beyond Latin-1 folds into '?' and matches no status.
    return engine::tunnel::statusFromText(
        std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
}

bool isTunnelStatus(const QString& text, TunnelStatus status)
{
    return text == tunnelStatusText(status);
}

TunnelStatusText* TunnelStatusText::create(QQmlEngine*, QJSEngine*)
{
    // One per engine: the engine owns it.
    return new TunnelStatusText;
}

QString TunnelStatusText::of(engine::tunnel::TunnelStatus status)
{
    return tunnelStatusText(status);
}

} // namespace quorval
