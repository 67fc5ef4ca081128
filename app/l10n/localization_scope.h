#pragma once

#include "core/app_locale.h"
#include "l10n/app_localizations.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorval {

class LocalizationScopeAttached;

// The part of the view tree whose texts come from one locale's message set.
// It loads the set through the app's delegate whenever its locale changes
// and tells every view below, which re-reads its texts. A set once loaded
// is kept for the process's life, one per locale variant and shared by
// every scope: a flow that took the texts before a wait may use them after
// it, whatever language was chosen meanwhile. Views reach it as
// `LocalizationScope.messages`.
class LocalizationScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(quorval::LocalizationScopeAttached)
    // The locale as "en" or "zh_SG"; English until told otherwise.
    Q_PROPERTY(QString locale READ localeName WRITE setLocaleName NOTIFY localeChanged)
    Q_PROPERTY(quorval::AppLocalizations* messages READ messages NOTIFY messagesChanged)
    // The locale's writing direction, for the views' mirroring.
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)

public:
    explicit LocalizationScope(QQuickItem* parent = nullptr);
    ~LocalizationScope() override;

    const AppLocale& locale() const { return locale_; }
    void setLocale(const AppLocale& locale);
    QString localeName() const { return locale_.code(); }
    void setLocaleName(const QString& code);
    bool rightToLeft() const;

    // Null when no delegate supports the locale. Its texts lay out in the
    // language's direction (directedMessages); undirected() has them as
    // the tables hold them.
    AppLocalizations* messages() const { return messages_; }

    // The nearest scope above `view` (or `view` itself), or null.
    static LocalizationScope* nearest(const QObject* view);
    // What `LocalizationScope` is to `view` in QML, made if it is not yet:
    // its messagesChanged tells a state holding texts that they changed.
    static LocalizationScopeAttached* attachedTo(QObject* view);

    static LocalizationScopeAttached* qmlAttachedProperties(QObject* object);

Q_SIGNALS:
    void localeChanged();
    void messagesChanged();

private:
    void load();

    AppLocale locale_;
    // One of the kept sets; never freed while the process runs.
    AppLocalizations* messages_ = nullptr;
};

// `LocalizationScope.messages` and `.locale` as any view sees them: those of
// the nearest scope above it, followed when the view or one of its
// ancestors moves, and null outside any scope.
class LocalizationScopeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorval::AppLocalizations* messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QString locale READ localeName NOTIFY localeChanged)

public:
    explicit LocalizationScopeAttached(QObject* view);

    AppLocalizations* messages() const;
    QString localeName() const;
    LocalizationScope* scope() const { return scope_; }

Q_SIGNALS:
    void messagesChanged();
    void localeChanged();

private Q_SLOTS:
    void resolve();

private:
    QObject* view_;
    QPointer<LocalizationScope> scope_;
    QPointer<AppLocalizations> lastMessages_;
    QString lastLocale_;
    QList<QMetaObject::Connection> watches_;
};

} // namespace quorval
