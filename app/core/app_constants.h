#pragma once

#include <QString>

namespace quorval {

// Process-wide texts shared by the views. The currency names and labels are
// rewritten at every build of the app configuration from the current
// language, and read by money formatting on the same event loop.
struct AppConstants {
    static inline const QString appName = QStringLiteral("Quorval");

    static inline QString audName = QStringLiteral("AUD");
    static inline QString usdName = QStringLiteral("USD");
    static inline QString audLabel = QStringLiteral("A$");
    static inline QString usdLabel = QStringLiteral("US$");

    // --- Legal document icons ---
    // Glyphs of the icon font: the privacy policy's in the solid face, the
    // terms' in the regular face.
    static constexpr int privacyIconCodePoint = 0xF3ED;
    static constexpr bool privacyIconRegular = false;
    static constexpr int termsIconCodePoint = 0xF15C;
    static constexpr bool termsIconRegular = true;

    // Back to the values before any build, for tests.
    static void reset();
};

// The text before an amount: the trimmed currency name and a space, or the
// fallback when the name is empty or is the currency code itself.
QString currencyLabel(const QString& name, const QString& fallback, const QString& code);

} // namespace quorval
