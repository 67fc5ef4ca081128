#pragma once

#include "core/app_locale.h"
#include "core/theme.h"
#include "core/theme_mode.h"
#include "l10n/language_names.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorval {

class AppLocalizations;
class SettingsProvider;

// The app's configuration below the provider tree: title, both themes, the
// theme mode and locale from the settings store, and the locale rules. It is
// rebuilt at every change notification of the settings store; views follow
// it through their bindings.
class AppConfiguration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString generatedTitle READ generatedTitle NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY changed)
    Q_PROPERTY(QString audLabel READ audLabel NOTIFY changed)
    Q_PROPERTY(QString usdLabel READ usdLabel NOTIFY changed)

public:
    explicit AppConfiguration(QObject* parent = nullptr);

    // One build from the settings store's current state and the platform's
    // brightness.
    void build(const SettingsProvider& settings, bool platformIsDark);

    QString title() const { return QStringLiteral("Quorval"); }
    const QString& generatedTitle() const { return generatedTitle_; }
    bool dark() const { return dark_; }
    ThemeMode themeMode() const { return themeMode_; }
    const ThemeData& lightThemeData() const { return light_; }
    const ThemeData& darkThemeData() const { return darkTheme_; }
    const std::optional<AppLocale>& locale() const { return locale_; }
    const AppLocale& activeLocale() const { return activeLocale_; }
    QString localeCode() const { return activeLocale_.code(); }
    const QList<AppLocale>& supportedLocales() const { return supportedLocales_; }
    QString audLabel() const;
    QString usdLabel() const;

Q_SIGNALS:
    void changed();

private:
    QString generatedTitle_ = QStringLiteral("Quorval");
    bool dark_ = false;
    ThemeMode themeMode_ = ThemeMode::system;
    ThemeData light_;
    ThemeData darkTheme_;
    std::optional<AppLocale> locale_;
    AppLocale activeLocale_;
    QList<AppLocale> supportedLocales_;
};

// Keeps AppConstants' currency names and labels in step with the message
// set (none outside the localisation: the codes' own labels).
void updateCurrencyLabels(const AppLocalizations* messages);

} // namespace quorval
