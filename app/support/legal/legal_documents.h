#pragma once

#include "ui/messenger/icon_glyph.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace quorval {

class ApiProvider;
class AppLocalizations;
class SettingsProvider;

// The privacy policy and the terms of use, each in the app's dialog: the
// backend's current document, else the stored copy, else the
// not-available text. Nothing shows while the document loads, and nothing
// at all when the page that asked is gone by then.
class LegalDocuments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Json = nlohmann::ordered_json;

    // What one dialog shows.
    struct Sheet {
        QString title;
        IconGlyph icon;
        QString text;
    };

    struct Dependencies {
        std::function<ApiProvider*()> api;
        std::function<SettingsProvider*()> settings;
        // Opens the dialog over `context`; nobody waits for it to close.
        std::function<void(QQuickItem* context, const Sheet& sheet)> openSheet;
    };

    static LegalDocuments& instance();
    static LegalDocuments* create(QQmlEngine*, QJSEngine*);
    // Tests put in their own; none restores the app's.
    void setDependencies(std::optional<Dependencies> dependencies);

    // The icons of AppConstants.
    static IconGlyph privacyIcon();
    static IconGlyph termsIcon();

    // The first complete document of the sync, else of the stored copy;
    // none when neither has one.
    static QCoro::Task<std::optional<Json>> loadCurrentLegalDocument(ApiProvider* api, SettingsProvider* settings);
    // The text trimmed, or the language's not-available text when empty.
    static QString legalTextOrFallback(const std::optional<QString>& text, const AppLocalizations* messages);

    QCoro::Task<> showPrivacyPolicy(QQuickItem* context, ApiProvider* api, SettingsProvider* settings);
    QCoro::Task<> showTermsOfUse(QQuickItem* context, ApiProvider* api, SettingsProvider* settings);

    // From the pages: looks up both providers and opens the dialog.
    Q_INVOKABLE void openPrivacyPolicy(QQuickItem* context);
    Q_INVOKABLE void openTermsOfUse(QQuickItem* context);

private:
    LegalDocuments() = default;
    bool opening_ = false;
    QCoro::Task<> show(QQuickItem* context, ApiProvider* api, SettingsProvider* settings, bool privacy);
    Dependencies resolved() const;

    std::optional<Dependencies> dependencies_;
};

} // namespace quorval
