// A Qt Quick item bound to ApiProvider's properties follows them after an
// operation.

#include "provider_test_support.h"

#include "core/view_loader.h"
#include "shell/app_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace provider_testing;

namespace {

// Checks that bindings in a Qt Quick item are evaluated again when ApiProvider changes, without
// the item asking for anything. An inline component binds plain properties to the provider; the
// test then selects a node, loads the referral rules and loads them once more with a faulty
// answer, reading the item's properties after each step. The backend is the fake catalogue, and
// the account has to be signed in before the provider is used.
class ProviderBindingTest : public BackendProviderFixture { };

} // namespace

TEST_F(ProviderBindingTest, AnItemFollowsTheProvidersProperties)
{
    quorval::registerQmlTypes();
    auto settings = loadedSettings();
    signInAccount(fakes::FakeCatalogue::kDemoEmail);
    ApiProvider api(service());
    api.attachSettings(*settings);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem {\n"
                      "  required property var provider\n"
                      "  property string node: provider.selectedNodeName\n"
                      "  property bool automatic: provider.isAutoNode\n"
                      "  property int tiers: provider.referralRewards.length\n"
                      "  property string firstTier: tiers > 0 ? provider.referralRewards[0].name : \"\"\n"
                      "  property bool loading: provider.isLoading\n"
                      "  property string error: provider.lastError\n"
                      "}",
        QUrl());
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    // The provider is a required property, so it has to be handed over at creation; setting it
    // afterwards would make the creation fail. The item holds just a pointer, and the provider is
    // declared before the engine and the item, so it is destroyed after them.
    std::unique_ptr<QObject> item(
        component.createWithInitialProperties({{QStringLiteral("provider"), QVariant::fromValue(&api)}}));
    ASSERT_TRUE(item) << component.errorString().toStdString();
    EXPECT_EQ(item->property("node").toString(), QStringLiteral("Auto"));
    EXPECT_EQ(item->property("tiers").toInt(), 0);

    // The selected name is shown without its suffix: "DE_Auto" reads as "DE", and choosing it ends
    // the automatic mode.
    api.selectNode(QStringLiteral("DE_Auto"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return item->property("node").toString() == "DE"; }));
    EXPECT_FALSE(item->property("automatic").toBool());

    auto load = api.loadReferralRules();
    EXPECT_TRUE(testing_support::runTask(std::move(load)));
    EXPECT_TRUE(testing_support::waitUntil([&] { return item->property("tiers").toInt() == 3; }));
    EXPECT_EQ(item->property("firstTier").toString(), QStringLiteral("Bronze"));

    // A bad answer sets the error and leaves the tiers shown.
    service().forgetRulesForTesting();
    // This call and its two neighbours clear what the first load left behind, so that the next
    // load has to ask the backend and meets the scripted answer.
    quorval::ApiClient::instance().clearSharedResponses();
    run(settings->clearOnSignOut());
    // The envelope reports success but the rule object is empty, so the failure arises while the
    // answer is read, not in the transport.
    backend.scriptOnce(
        "GET", QStringLiteral("/v1/public/rule"), fakes::FakeAnswer::success(Json {{"rule", Json::object()}}));
    auto failing = api.loadReferralRules();
    EXPECT_TRUE(testing_support::runTask(std::move(failing)));
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return item->property("error").toString() == "API missing: default_commission_rates"; }));
    EXPECT_EQ(item->property("tiers").toInt(), 3);
}
