// The provider lookups with and without the root view's tree.

#include "app/shell/settings_test_support.h"
#include "shell/view_loader.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "connection/vmx_channel.h"
#include "connection/vmx_provider.h"
#include "shell/app_main.h"
#include "shell/providers.h"
#include "shell/root_app.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

using quorval::Providers;

// Asks for the api, settings and vmx providers from C++ and from QML, before a RootApp exists,
// while it lives and after it is gone. The lookups take no tree as argument: they find the current
// one by themselves, so creating or resetting root is what changes their answers. The tree makes a
// provider when it is first asked for and stays its owner, also after a script engine has handled
// it.
class ProviderLookupTest : public shell_testing::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        quorval::registerQmlTypes();
    }
    void TearDown() override
    {
        // The tree goes before the base fixture takes down the settings it was built on.
        root.reset();
        SettingsFixture::TearDown();
    }

    // The lookups as a view makes them.
    std::unique_ptr<QObject> lookupsFromQml(QQmlEngine& engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorval\nQtObject {\n"
                          "  property var api: Providers.findApiProvider()\n"
                          "  property var settings: Providers.findSettingsProvider()\n"
                          "  property var vmx: Providers.findVmxProvider()\n"
                          "}",
            QUrl());
        quorval::LoadedObject<QObject> created = quorval::createObject(component);
        EXPECT_TRUE(created) << created.error.toStdString();
        std::unique_ptr<QObject> object = std::move(created.object);
        return object;
    }

    // Passed to the root view, so it is declared before root and destroyed after it.
    quorval::VmxChannel channel {nullptr};
    std::unique_ptr<quorval::RootApp> root;
};

TEST_F(ProviderLookupTest, WithoutATreeEveryLookupIsNull)
{
    EXPECT_EQ(quorval::findApiProvider(), nullptr);
    EXPECT_EQ(quorval::findSettingsProvider(), nullptr);
    EXPECT_EQ(quorval::findVmxProvider(), nullptr);
    QQmlEngine engine;
    // QML gets the same answer as C++: the properties hold no object, and creating the view does
    // not fail for it.
    const auto lookups = lookupsFromQml(engine);
    ASSERT_TRUE(lookups);
    for (const char* name : {"api", "settings", "vmx"})
        EXPECT_EQ(lookups->property(name).value<QObject*>(), nullptr) << name;
}

TEST_F(ProviderLookupTest, LookupsAnswerTheTreesProvidersAndKeepThemOwnedByIt)
{
    root = std::make_unique<quorval::RootApp>(quorval::ApiService::instance(), channel);
    quorval::RootAppState& tree = root->state();
    // Building the tree alone makes no api provider; the lookup that follows does.
    EXPECT_FALSE(tree.existingApiProvider());
    // A lookup makes the provider it asks for.
    quorval::ApiProvider* api = quorval::findApiProvider();
    ASSERT_TRUE(api);
    // The provider was stored in the tree, so later lookups give this same object instead of a
    // second one.
    EXPECT_EQ(api, tree.existingApiProvider());
    EXPECT_EQ(quorval::findSettingsProvider(), tree.existingSettingsProvider());
    EXPECT_EQ(quorval::findVmxProvider(), tree.existingVmxProvider());

    {
        // The engine lives in this block alone, so the checks after it see what its destruction
        // left behind.
        QQmlEngine engine;
        const auto lookups = lookupsFromQml(engine);
        ASSERT_TRUE(lookups);
        EXPECT_EQ(lookups->property("api").value<QObject*>(), api);
        EXPECT_EQ(lookups->property("settings").value<QObject*>(), tree.existingSettingsProvider());
        EXPECT_EQ(lookups->property("vmx").value<QObject*>(), tree.existingVmxProvider());
        // An object without a parent that a method hands to QML can become the script engine's to
        // delete. Explicit C++ ownership prevents that, and the forced collection below would
        // bring a mistake to light.
        EXPECT_EQ(QQmlEngine::objectOwnership(api), QQmlEngine::CppOwnership);
        engine.collectGarbage();
    }
    // The script engine is gone and the tree still has its providers.
    EXPECT_EQ(quorval::findApiProvider(), api);
    root.reset();
    // The lookups do not hold on to the old tree: once it is destroyed they answer null, not a
    // dangling pointer.
    EXPECT_EQ(quorval::findApiProvider(), nullptr);
}

} // namespace
