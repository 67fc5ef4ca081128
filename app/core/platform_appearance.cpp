/*
 * Judges dark or light from the current palette on each call, and turns the application's
 * palette-change event into changed() so that listeners ask again.
 */
#include "core/platform_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace quorval {

PlatformAppearance::PlatformAppearance()
{
    if (qApp)
        qApp->installEventFilter(this);
}

PlatformAppearance& PlatformAppearance::instance()
{
    static PlatformAppearance appearance;
    return appearance;
}

bool PlatformAppearance::isDark() const
{
    if (override_)
        return *override_;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return window.lightness() < 128;
}

void PlatformAppearance::setDarkForTesting(std::optional<bool> dark)
{
    override_ = dark;
    Q_EMIT changed();
}

bool PlatformAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    // The event is only observed here and still reaches its target.
    return QObject::eventFilter(watched, event);
}

} // namespace quorval
