// How opening and refreshing the list screens grows with their length: the
// notices, orders, wallet, devices and support screens, each with 10, 100,
// 1,000 and 10,000 records of the fake catalogue on loopback, signed in as
// the demo account, in one offscreen window of 1165 x 720. For each screen
// and size it prints
// - the opening: the time to the screen's first frame and to the frame that
//   last changed its rows while its own first load ran, and the rows made;
// - a refresh through the screen's pull-to-refresh after one record changed
//   on the backend, and one after none changed: the time until it ended and
//   its rows were drawn, and the rows it made;
// - a second opening, with the records already in the app: the time to its
//   first frame and the rows that frame has.
// A row is one delegate of the list, found by its QML type (NoticeCard,
// OrderCard, ...) anywhere below the screen, so the count holds whether the
// list is a Repeater or a ListView and whatever its model is; a row is made
// when a frame shows a delegate that no earlier frame of the same step
// showed. Figures to compare, never assertions; QUORVAL_LIST_SIZES and
// QUORVAL_LIST_SCREENS (comma-separated) narrow a run.

#include "api/api_client.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/build_settings.h"
#include "api/network_manager.h"
#include "api/traced_http_client.h"
#include "core/app_folders.h"
#include "core/key_value_store.h"
#include "core/provider_tree.h"
#include "core/settings_provider.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "core/view_loader.h"
#include "fakes/fake_backend.h"
#include "fakes/fake_catalogue.h"
#include "shell/app_main.h"
#include "support/test_support.h"

#include "app/core/credential_fake.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using fakes::CatalogueAccount;
using fakes::FakeCatalogue;
using Json = nlohmann::ordered_json;

constexpr QSize kWindow {1165, 720};
// A step has settled when its rows stayed the same this long.
constexpr auto kQuiet = 300ms;
// A turn of the event loop this long was busy taking something in.
constexpr auto kBusyTurn = 150ms;
constexpr auto kStepLimit = 180s;

QString certFile(const char* name)
{
    return QStringLiteral(TEST_CERT_DIR "/") + QLatin1String(name);
}

std::string iso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// One list screen: the stage's name for it, the QML type of its rows, the
// request that loads its records, and how the benchmark fills and changes
// the records on the backend.
struct ListScreen {
    const char* name;
    const char* rowType;
    const char* method;
    const char* path;
    std::function<void(FakeCatalogue&, CatalogueAccount&, int)> seed;
    // Changes the record shown second, in view at every size, as another
    // device or the backend would.
    std::function<void(FakeCatalogue&, CatalogueAccount&)> changeOne;
};

std::vector<ListScreen> listScreens()
{
    std::vector<ListScreen> screens;
    screens.push_back({"notices", "NoticeCard", "GET", "/v1/notices",
        [](FakeCatalogue& catalogue, CatalogueAccount& me, int n) {
            catalogue.notices.clear();
            me.readNotices.clear();
            for (int i = 0; i < n; ++i) {
                const std::string id = "n-bench-" + std::to_string(i);
                const std::string at = iso(catalogue.now().addSecs(-3600LL * i));
                catalogue.notices.push_back(Json {{"id", id}, {"title", "Service update " + std::to_string(i + 1)},
                    {"content",
                        "The servers of zone " + std::to_string(i % 40)
                            + " were updated; nothing changes "
                              "for your connection."},
                    {"status", "published"}, {"created_at", at}, {"updated_at", at}});
                if (i % 3 == 0)
                    me.readNotices.insert(id);
            }
        },
        [](FakeCatalogue& catalogue, CatalogueAccount&) {
            Json& notice = catalogue.notices[1];
            notice["title"] = notice["title"].get<std::string>() + " (revised)";
            notice["updated_at"] = iso(catalogue.now());
        }});
    screens.push_back({"orders", "OrderCard", "GET", "/v1/order",
        [](FakeCatalogue& catalogue, CatalogueAccount& me, int n) {
            std::erase_if(catalogue.orders, [&](const fakes::CatalogueOrder& o) { return o.accountId == me.id; });
            std::erase_if(catalogue.payments, [](const fakes::CataloguePayment&) { return true; });
            // Oldest first: the list comes newest first.
            for (int i = 0; i < n; ++i) {
                const QDateTime at = catalogue.now().addSecs(-3600LL * (n - i));
                const Json& product = catalogue.products[static_cast<std::size_t>(i) % catalogue.products.size()];
                catalogue.orders.push_back(fakes::CatalogueOrder {"ord-bench-" + std::to_string(i), me.id,
                    product["id"].get<std::string>(), 1, i % 4 == 3 ? "cancelled" : "completed", at, at});
            }
        },
        [](FakeCatalogue& catalogue, CatalogueAccount& me) {
            std::vector<fakes::CatalogueOrder*> mine;
            for (auto& order : catalogue.orders)
                if (order.accountId == me.id)
                    mine.push_back(&order);
            // Newest first on screen.
            fakes::CatalogueOrder& order = *mine[mine.size() - 2];
            order.status = order.status == "cancelled" ? "completed" : "cancelled";
            order.updatedAt = catalogue.now();
        }});
    screens.push_back({"wallet", "WalletTransactionTile", "POST", "/v1/wallet",
        [](FakeCatalogue& catalogue, CatalogueAccount& me, int n) {
            me.transactions.clear();
            for (int i = 0; i < n; ++i) {
                const bool credit = i % 3 != 2;
                me.transactions.push_back(Json {{"id", "t-bench-" + std::to_string(i)},
                    {"type", credit ? "credit" : "debit"}, {"reason", credit ? "commission" : "purchase"},
                    {"amount", 100 + (i * 37) % 900}, {"status", i % 7 == 0 ? "clearing" : "completed"},
                    {"created_at", iso(catalogue.now().addSecs(-3600LL * (n - i)))}});
            }
        },
        [](FakeCatalogue&, CatalogueAccount& me) {
            Json& transaction = me.transactions[me.transactions.size() - 2];
            transaction["amount"] = transaction["amount"].get<std::int64_t>() + 1;
        }});
    screens.push_back({"devices", "DeviceCard", "POST", "/v1/device",
        [](FakeCatalogue& catalogue, CatalogueAccount& me, int n) {
            me.devices.clear();
            for (int i = 0; i < n; ++i) {
                const QDateTime at = catalogue.now().addSecs(-3600LL * (n - i));
                me.devices.push_back(fakes::CatalogueDevice {20'000 + i, "Device " + std::to_string(i + 1),
                    "bench-serial-" + std::to_string(i), i % 2 ? "Windows 11 Pro" : "Windows 10 Home",
                    "192.0.2." + std::to_string(1 + i % 250), at, at});
            }
        },
        [](FakeCatalogue& catalogue, CatalogueAccount& me) {
            fakes::CatalogueDevice& device = me.devices[1];
            device.name += " (renamed)";
            device.updatedAt = catalogue.now();
        }});
    screens.push_back({"support", "TicketCard", "GET", "/v1/ticket",
        [](FakeCatalogue& catalogue, CatalogueAccount& me, int n) {
            const std::string owner = std::to_string(me.id);
            std::erase_if(catalogue.tickets, [&](const Json& t) { return t["user_id"] == owner; });
            static const char* const statuses[] = {"open", "admin_responded", "user_responded", "closed"};
            for (int i = 0; i < n; ++i) {
                const std::string at = iso(catalogue.now().addSecs(-3600LL * (n - i)));
                catalogue.tickets.push_back(Json {{"id", 30'000 + i}, {"user_id", owner},
                    {"subject", "Question " + std::to_string(i + 1)},
                    {"content", "A question about the connection, number " + std::to_string(i + 1) + "."},
                    {"status", statuses[i % 4]}, {"responses", Json::array()}, {"created_at", at}, {"updated_at", at}});
            }
        },
        [](FakeCatalogue& catalogue, CatalogueAccount& me) {
            std::vector<Json*> mine;
            for (Json& ticket : catalogue.tickets)
                if (ticket["user_id"] == std::to_string(me.id))
                    mine.push_back(&ticket);
            Json& ticket = *mine[1];
            ticket["status"] = ticket["status"] == "closed" ? "open" : "closed";
            ticket["updated_at"] = iso(catalogue.now());
        }});
    return screens;
}

// Whether the object is of the QML type `name` or of a type derived from
// it: a QML type's meta-object is named "<Type>_QMLTYPE_<n>", an object
// that declares properties of its own "<Type>_QML_<n>".
class TypeTest {
public:
    explicit TypeTest(QString name)
        : name_(std::move(name))
        , prefix_(name_ + QStringLiteral("_QML"))
    {
    }

    bool operator()(const QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        auto known = cache_.constFind(meta);
        if (known != cache_.cend())
            return *known;
        bool is = false;
        for (const QMetaObject* m = meta; m && !is; m = m->superClass()) {
            const QLatin1String className(m->className());
            is = className == name_ || className.startsWith(prefix_);
        }
        cache_.insert(meta, is);
        return is;
    }

private:
    QString name_;
    QString prefix_;
    QHash<const QMetaObject*, bool> cache_;
};

// The items of a type below `root`, not looking inside a match.
void collect(QQuickItem* root, TypeTest& test, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : root->childItems()) {
        if (test(child))
            out.append(child);
        else
            collect(child, test, out);
    }
}

// The rows of one step, sampled at each frame.
class RowCensus {
public:
    explicit RowCensus(const char* rowType)
        : test_(QString::fromLatin1(rowType))
    {
    }

    // Starts a step: what is shown now is not made by it.
    void begin(QQuickItem* root)
    {
        made_ = 0;
        seen_.clear();
        for (QQuickItem* row : rows(root))
            seen_.insert(row, row);
        shown_ = static_cast<int>(seen_.size());
    }

    // Returns whether the rows differ from the last sample.
    bool sample(QQuickItem* root)
    {
        const QList<QQuickItem*> now = rows(root);
        bool changed = now.size() != shown_;
        for (QQuickItem* row : now) {
            auto it = seen_.find(row);
            // A dead pointer at the same address is a new row.
            if (it == seen_.end() || it->isNull()) {
                seen_.insert(row, row);
                ++made_;
                changed = true;
            }
        }
        shown_ = static_cast<int>(now.size());
        return changed;
    }

    int made() const { return made_; }
    int shown() const { return shown_; }

    QList<QQuickItem*> rows(QQuickItem* root)
    {
        QList<QQuickItem*> out;
        if (root)
            collect(root, test_, out);
        return out;
    }

private:
    TypeTest test_;
    QHash<QQuickItem*, QPointer<QQuickItem>> seen_;
    int made_ = 0;
    int shown_ = 0;
};

// The fake catalogue on a thread of its own, so that working out its
// answers (megabytes of JSON at 10,000 records) is not counted as the
// app's time. Its state is read and changed only on that thread, while the
// app waits for nothing from it.
class BackendThread {
public:
    explicit BackendThread(std::optional<fakes::TlsIdentity> tls)
    {
        context_->moveToThread(&thread_);
        thread_.start();
        onBackend([&] {
            backend_ = std::make_unique<fakes::FakeBackend>();
            catalogue_ = std::make_unique<FakeCatalogue>();
            catalogue_->install(*backend_);
            QObject::connect(
                backend_.get(), &fakes::FakeBackend::requestReceived, backend_.get(),
                [this](const fakes::FakeRequest& request) {
                    const QMutexLocker lock(&mutex_);
                    ++requests_[request.method + ' ' + request.path.toUtf8()];
                },
                Qt::DirectConnection);
            backend_->listen(0, tls);
            apiBaseUrl_ = backend_->apiBaseUrl();
            me_ = catalogue_->accountByEmail(FakeCatalogue::kDemoEmail);
        });
    }

    ~BackendThread()
    {
        onBackend([&] {
            // The routes go before the catalogue they answer from.
            backend_.reset();
            catalogue_.reset();
        });
        thread_.quit();
        thread_.wait();
        delete context_;
    }

    // Runs `work` on the backend's thread and waits for it.
    void onBackend(const std::function<void()>& work)
    {
        QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
    }
    // The same with the catalogue and the demo account.
    void withCatalogue(const std::function<void(FakeCatalogue&, CatalogueAccount&)>& work)
    {
        onBackend([&] { work(*catalogue_, *me_); });
    }

    // Requests of that method to exactly that path so far.
    int requestCount(const char* method, const char* path) const
    {
        const QMutexLocker lock(&mutex_);
        return requests_.value(QByteArray(method) + ' ' + path);
    }

    QString apiBaseUrl() const { return apiBaseUrl_; }

private:
    QThread thread_;
    QObject* context_ = new QObject;
    std::unique_ptr<fakes::FakeBackend> backend_;
    std::unique_ptr<FakeCatalogue> catalogue_;
    CatalogueAccount* me_ = nullptr;
    QString apiBaseUrl_;
    mutable QMutex mutex_;
    QHash<QByteArray, int> requests_;
};

// The root view's provider tree, as far as the list screens look it up.
class BenchmarkTree final : public QObject, public quorval::SettingsSource, public quorval::ApiProviderSource {
public:
    quorval::SettingsProvider* settings = nullptr;
    quorval::ApiProvider* api = nullptr;
    quorval::SettingsProvider& settingsProvider() override { return *settings; }
    quorval::ApiProvider& apiProvider() override { return *api; }
};

struct Opening {
    double firstFrameMs = -1;
    int rowsAtFirstFrame = 0;
    double rowsSettledMs = -1;
    int rowsMade = 0;
    // The screen loaded its list when it opened.
    bool loaded = false;
};

struct Refresh {
    double ms = -1;
    int rowsMade = 0;
    bool ended = false;
    // The list's requests the refresh made.
    int loads = 0;
};

struct Figures {
    Opening open;
    Refresh one;
    Refresh none;
    Opening reopen;
    QString failure;
};

class Bench {
public:
    Bench()
    {
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(base_.path());
        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        quorval::BuildSettings::overrideForTesting(settings);
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().onAuthRequired = [] {};
        quorval::NetworkManager::instance().setBaseUrlForTesting(backend_.apiBaseUrl());

        // Signed in as the demo account, as a restored session is.
        std::string token;
        Json user;
        backend_.withCatalogue([&](FakeCatalogue& catalogue, CatalogueAccount& me) {
            token = catalogue.signIn(me.id);
            user = Json {{"id", me.id}, {"uuid", me.uuid}, {"email", me.email.value_or("")}, {"status", me.status},
                {"role", me.role}};
        });
        quorval::ApiService& service = quorval::ApiService::instance();
        service.setSessionForTesting(QString::fromStdString(token), user);
        Q_EMIT service.userChanged(service.currentUser());
        quorval::ApiClient::instance().setToken(token);

        quorval::registerQmlTypes();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        settings_ = std::make_unique<quorval::SettingsProvider>();
        testing_support::waitUntil([&] { return settings_->isLoaded(); });
        tree_.settings = settings_.get();
        quorval::ProviderTree::instance().setTree(&tree_);

        engine_.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoadedView view = quorval::loadView(engine_, QUrl::fromLocalFile(QStringLiteral(LIST_STAGE_QML)));
        if (!view) {
            std::fprintf(stderr, "list_scale_benchmark: the stage did not load:\n%s\n", qPrintable(view.error));
            return;
        }
        stage_ = std::move(view.object);
        stage_->setParentItem(window_.contentItem());
        window_.resize(kWindow);
        stage_->setSize(kWindow);
        QObject::connect(
            &window_, &QQuickWindow::frameSwapped, &window_, [this] { onFrame(); }, Qt::DirectConnection);
        window_.show();
        testing_support::waitUntil([&] { return window_.isExposed(); });
        // The empty stage's own first frames.
        testing_support::spin(200ms);
    }

    ~Bench()
    {
        stage_.reset();
        quorval::ProviderTree::instance().clearTree(&tree_);
        api_.reset();
        settings_.reset();
        quorval::ApiClient::resetInstanceForTesting();
        quorval::NetworkManager::resetInstanceForTesting();
        quorval::BuildSettings::restoreForTesting();
        quorval::KeyValueStore::resetSharedForTesting();
        quorval::setAppBaseFolderOverride(std::nullopt);
    }

    bool ready() const { return stage_ != nullptr; }

    Figures run(const ListScreen& screen, int records)
    {
        Figures figures;
        backend_.withCatalogue(
            [&](FakeCatalogue& catalogue, CatalogueAccount& me) { screen.seed(catalogue, me, records); });
        census_.emplace(screen.rowType);
        // A fresh provider: nothing of an earlier run is in the app. The
        // tree answers the new one before the old one goes.
        auto fresh = std::make_unique<quorval::ApiProvider>(quorval::ApiService::instance());
        tree_.api = fresh.get();
        api_ = std::move(fresh);

        figures.open = open(screen);
        if (figures.open.firstFrameMs < 0) {
            figures.failure = QStringLiteral("no first frame");
            close();
            return figures;
        }
        backend_.withCatalogue(screen.changeOne);
        figures.one = refresh(screen);
        figures.none = refresh(screen);
        if (!figures.one.ended || !figures.none.ended)
            figures.failure = QStringLiteral("a refresh did not end (no pull-to-refresh?)");
        else if (figures.one.loads == 0 || figures.none.loads == 0)
            figures.failure = QStringLiteral("a refresh did not ask the backend (%1, %2 requests)")
                                  .arg(figures.one.loads)
                                  .arg(figures.none.loads);
        close();
        figures.reopen = open(screen);
        close();
        if (figures.failure.isEmpty() && (!figures.open.loaded || !figures.reopen.loaded))
            figures.failure = QStringLiteral("the screen did not load its list when it opened");
        return figures;
    }

private:
    QQuickItem* view() const { return stage_->property("view").value<QQuickItem*>(); }

    void onFrame()
    {
        if (!measuring_)
            return;
        const double at = double(clock_.nsecsElapsed()) / 1e6;
        if (firstFrameMs_ < 0) {
            firstFrameMs_ = at;
            census_->sample(view());
            rowsAtFirstFrame_ = census_->shown();
            lastChangeMs_ = at;
            lastChange_.start();
            return;
        }
        if (census_->sample(view())) {
            lastChangeMs_ = at;
            lastChange_.start();
        }
    }

    void startStep()
    {
        census_->begin(view());
        firstFrameMs_ = -1;
        lastChangeMs_ = -1;
        lastChange_.start();
        measuring_ = true;
        clock_.start();
    }

    // Lets the step settle: once `ended` holds (or `limit` passed; false
    // then), nothing is on its way to the backend, the event loop runs
    // freely (no answer being taken in) and the rows stay the same, all for
    // kQuiet.
    bool settle(const std::function<bool()>& ended, std::chrono::milliseconds limit = kStepLimit)
    {
        const bool inTime = testing_support::waitUntil([&] { return ended(); }, limit);
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer look;
        look.start();
        testing_support::waitUntil(
            [&] {
                if (look.restart() > kBusyTurn.count() || quorval::sharedHttpClient()->inFlight() != 0)
                    quiet.restart();
                return quiet.elapsed() >= kQuiet.count() && lastChange_.elapsed() >= kQuiet.count();
            },
            kStepLimit);
        measuring_ = false;
        return inTime;
    }

    Opening open(const ListScreen& screen)
    {
        Opening opening;
        const int loadsBefore = backend_.requestCount(screen.method, screen.path);
        startStep();
        stage_->setProperty("screen", QString::fromLatin1(screen.name));
        // Then the screen's own first load, if it makes one.
        testing_support::waitUntil([&] { return firstFrameMs_ >= 0; }, kStepLimit);
        opening.loaded = settle([&] { return backend_.requestCount(screen.method, screen.path) > loadsBefore; }, 10s);
        opening.firstFrameMs = firstFrameMs_;
        opening.rowsAtFirstFrame = rowsAtFirstFrame_;
        opening.rowsSettledMs = lastChangeMs_;
        census_->sample(view());
        opening.rowsMade = census_->made();
        return opening;
    }

    // The screen's pull-to-refresh, run as the pull runs it: its `refresh`
    // function, whose promise ends the pull.
    Refresh refresh(const ListScreen& screen)
    {
        Refresh result;
        const int loadsBefore = backend_.requestCount(screen.method, screen.path);
        QQuickItem* pull = pullToRefresh(view());
        if (!pull)
            return result;
        const QJSValue run = pull->property("refresh").value<QJSValue>();
        if (!run.isCallable())
            return result;
        QJSValue ended = engine_.newObject();
        ended.setProperty(QStringLiteral("done"), false);
        const QJSValue watch = engine_.evaluate(
            QStringLiteral("(function(answer, ended) { if (answer && typeof answer.then === 'function') "
                           "answer.then(function() { ended.done = true }, function() { ended.done = true }); "
                           "else ended.done = true })"));
        startStep();
        const QJSValue answer = run.call();
        watch.call({answer, ended});
        double endedMs = -1;
        settle([&] {
            if (endedMs < 0 && ended.property(QStringLiteral("done")).toBool())
                endedMs = double(clock_.nsecsElapsed()) / 1e6;
            return endedMs >= 0;
        });
        census_->sample(view());
        result.ended = endedMs >= 0;
        result.ms = std::max(endedMs, lastChangeMs_);
        result.rowsMade = census_->made();
        result.loads = backend_.requestCount(screen.method, screen.path) - loadsBefore;
        return result;
    }

    QQuickItem* pullToRefresh(QQuickItem* root)
    {
        TypeTest isPull(QStringLiteral("PullToRefresh"));
        QList<QQuickItem*> pulls;
        if (root)
            collect(root, isPull, pulls);
        for (QQuickItem* pull : pulls)
            if (pull->isVisible())
                return pull;
        return nullptr;
    }

    void close()
    {
        stage_->setProperty("screen", QString());
        testing_support::waitUntil([&] { return census_->rows(stage_.get()).isEmpty(); }, 10s);
        drain();
        testing_support::spin(100ms);
    }

    static void drain()
    {
        testing_support::waitUntil([] { return quorval::sharedHttpClient()->inFlight() == 0; }, kStepLimit);
    }

    credential_testing::CredentialStoreScope credentials_;
    QTemporaryDir base_;
    BackendThread backend_ {fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"))};
    std::unique_ptr<quorval::SettingsProvider> settings_;
    std::unique_ptr<quorval::ApiProvider> api_;
    BenchmarkTree tree_;
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> stage_;

    std::optional<RowCensus> census_;
    bool measuring_ = false;
    QElapsedTimer clock_;
    QElapsedTimer lastChange_;
    double firstFrameMs_ = -1;
    double lastChangeMs_ = -1;
    int rowsAtFirstFrame_ = 0;
};

QStringList listFrom(const char* variable, const QStringList& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    QGuiApplication application(argc, argv);
    // Settles the scene-graph backend and render loop before any other
    // thread runs, as the tests' main does.
    {
        QQuickWindow settle;
    }

    const QStringList sizes = listFrom("QUORVAL_LIST_SIZES", {"10", "100", "1000", "10000"});
    const QStringList names = listFrom("QUORVAL_LIST_SCREENS", {"notices", "orders", "wallet", "devices", "support"});

    Bench bench;
    if (!bench.ready())
        return 1;
    std::printf("| screen | records | open: first frame ms | open: rows settled ms | open: rows made "
                "| refresh, 1 changed: ms | rows made | refresh, none changed: ms | rows made "
                "| reopen: first frame ms | reopen: rows at first frame |\n");
    std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
    std::fflush(stdout);
    int status = 0;
    for (const ListScreen& screen : listScreens()) {
        if (!names.contains(QString::fromLatin1(screen.name)))
            continue;
        // Unshown: the first opening of a screen also compiles its types.
        bench.run(screen, 10);
        for (const QString& size : sizes) {
            const int records = size.toInt();
            // The change of one record needs a second one.
            if (records < 2) {
                std::fprintf(stderr, "list_scale_benchmark: sizes start at 2, not \"%s\"\n", qPrintable(size));
                return 2;
            }
            const Figures f = bench.run(screen, records);
            std::printf("| %s | %d | %.0f | %.0f | %d | %.0f | %d | %.0f | %d | %.0f | %d |%s\n", screen.name, records,
                f.open.firstFrameMs, f.open.rowsSettledMs, f.open.rowsMade, f.one.ms, f.one.rowsMade, f.none.ms,
                f.none.rowsMade, f.reopen.firstFrameMs, f.reopen.rowsAtFirstFrame,
                f.failure.isEmpty() ? "" : qPrintable(QStringLiteral(" %1").arg(f.failure)));
            std::fflush(stdout);
            if (!f.failure.isEmpty())
                status = 1;
        }
    }
    std::printf("\nopen: the screen created in an app that has loaded nothing: its first frame, the last frame that "
                "changed its rows while its first load ran, and the rows made until then.\n"
                "refresh: the screen's pull-to-refresh, until it ended and its rows were drawn, and the rows it "
                "made.\n"
                "reopen: the screen closed and created again, the records loaded: its first frame and the rows on "
                "it.\n");
    return status;
}
