/*
 * Turns a QQmlComponent into an owned object or an error text, never both. loadView builds the
 * component, createView has createObject make the object and narrows it to an item, and failures
 * go through one helper that logs and returns the text. Nothing here waits, so a component still
 * loading counts as a failure.
 */
#include "shell/view_loader.h"

#include "shell/shell_logging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace quorval {

namespace {

QString describe(const QList<QQmlError>& errors)
{
    QStringList lines;
    for (const QQmlError& error : errors)
        lines << error.toString();
    return lines.join(QLatin1Char('\n'));
}

QString failure(const QQmlComponent& component, const QString& fallback)
{
    // Empty when the component reports no errors, as while it is still loading; the url and the
    // fallback then stand in.
    QString error = describe(component.errors());
    if (error.isEmpty())
        error = component.url().toString() + QStringLiteral(": ") + fallback;
    for (const QString& line : error.split(QLatin1Char('\n')))
        qCCritical(lcViewLoader).noquote() << "view failed to load:" << line;
    return error;
}

} // namespace

LoadedObject<QObject> createObject(QQmlComponent& component, const QVariantMap& properties)
{
    if (component.isLoading())
        return {nullptr, failure(component, QStringLiteral("the component is still loading"))};
    if (!component.isReady())
        return {nullptr, failure(component, QStringLiteral("the component is not ready"))};
    // Owned at once, so an object that came with an error is deleted on return.
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    // A required property left unset, or an error in a binding of the
    // creation, leaves no object and says why in the errors.
    if (!object || component.isError())
        return {nullptr, failure(component, QStringLiteral("the component created nothing"))};
    return {std::move(object), {}};
}

LoadedView createView(QQmlComponent& component, const QVariantMap& properties)
{
    LoadedObject<QObject> created = createObject(component, properties);
    // createObject has already logged this error, so the text is only passed on.
    if (!created)
        return {nullptr, created.error};
    if (auto* item = qobject_cast<QQuickItem*>(created.object.get())) {
        // Released first, or two owners would delete the same item.
        created.object.release();
        return {std::unique_ptr<QQuickItem>(item), {}};
    }
    return {nullptr, failure(component, QStringLiteral("the view is not an item"))};
}

LoadedView loadView(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties)
{
    QQmlComponent component(&engine, url);
    return createView(component, properties);
}

} // namespace quorval
