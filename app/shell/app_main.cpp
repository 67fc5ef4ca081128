#include "shell/app_main.h"

#include "view/app_context.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

void qml_register_types_Quorval();

Q_LOGGING_CATEGORY(lcApp, "quorval.app")

namespace quorval {

void registerQmlTypes()
{
    static const bool registered = [] {
        qml_register_types_Quorval();
        return true;
    }();
    Q_UNUSED(registered);
}

QCoro::Task<> appMain(engine::AppContext& context)
{
    registerQmlTypes();

    QQmlComponent component(&context.qmlEngine(), QUrl(QStringLiteral("qrc:/Quorval/shell/RootApp.qml")));
    std::unique_ptr<QObject> object(component.create());
    auto* root = qobject_cast<QQuickItem*>(object.get());
    if (!root) {
        qCCritical(lcApp).noquote() << "root view failed to load:" << component.errorString();
        co_return;
    }
    object.release();
    context.runApp(std::unique_ptr<QQuickItem>(root));
    co_return;
}

} // namespace quorval
