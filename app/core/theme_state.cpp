/*
 * Holds one process-wide theme that C++ code replaces through show and QML reads through its
 * bindings.
 */
#include "core/theme_state.h"

#include <QQmlEngine>

namespace quorval {

ThemeState::ThemeState()
    : current_(lightTheme())
{
}

ThemeState& ThemeState::instance()
{
    static ThemeState state;
    return state;
}

ThemeState* ThemeState::create(QQmlEngine*, QJSEngine*)
{
    ThemeState* state = &instance();
    // Otherwise the QML engine would own the static object and try to delete it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

void ThemeState::show(const ThemeData& theme)
{
    if (theme == current_)
        return;
    current_ = theme;
    Q_EMIT changed();
}

} // namespace quorval
