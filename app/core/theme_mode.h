#pragma once

#include <QString>

namespace quorval {

// The theme the app uses; system follows the platform's brightness.
enum class ThemeMode { system, light, dark };

inline QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

// "light" and "dark" name their modes; any other text is system.
inline ThemeMode themeModeFromName(const QString& name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::light;
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

} // namespace quorval
