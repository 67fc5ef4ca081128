#pragma once

#include "ui/messenger/icon_glyph.h"
#include "ui/messenger/modal_route.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class QQuickItem;

namespace quorval {

// What the app's dialog panel shows: a heading with its icon, the caller's
// content and one action (an AppDialogButton that closes the panel itself).
struct AppDialogOptions {
    QString title;
    IconGlyph icon;
    QPointer<QQmlComponent> content;
    QPointer<QQmlComponent> action;
    // Beside the title (a small icon button); none leaves the title alone.
    QPointer<QQmlComponent> headerAction;
    // None draws icon, handle and divider in the primary colour.
    std::optional<QColor> accentColor;
};

// Slides the panel up on the host of the view's window (the root view's
// when `context` is null). Null when there is nowhere to show it.
ModalRoute* openAppDialog(QQuickItem* context, const AppDialogOptions& options);

// The value the panel closed with, as T; none when it was dismissed (a tap
// outside it, dragging it down, Escape), closed with another kind of value,
// or never shown.
template <typename T> std::optional<T> dialogResult(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else {
        if (value.metaType() == QMetaType::fromType<T>())
            return value.value<T>();
        QVariant converted = value;
        if (!converted.convert(QMetaType::fromType<T>()))
            return std::nullopt;
        return converted.value<T>();
    }
}

template <typename T> QCoro::Task<std::optional<T>> showAppDialog(QQuickItem* context, AppDialogOptions options)
{
    QPointer<ModalRoute> route = openAppDialog(context, options);
    auto closing = routeResult(route);
    const QVariant result = co_await std::move(closing);
    co_return dialogResult<T>(result);
}

} // namespace quorval
