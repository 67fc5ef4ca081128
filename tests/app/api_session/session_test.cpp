// The session of ApiService: what a start restores from storage (corrupt
// values skipped), saving and clearing it, the silent guest account and its
// races with a sign-in, the authentication check's answers, and sign-out.

#include "session_fixture.h"

#include "app/core/log_capture.h"
#include "support/full_disk.h"

#include <QFile>
#include <QSignalSpy>

using namespace api_testing;

namespace {

// Adds the device info and request-hook helpers to the shared fixture. They are public because the
// case tables below hold free lambdas that take a SessionTest& and arrange their scenario through
// it. Tests about a start write their values with store() first and call initStorage() afterwards,
// since that call is what reads them back.
class SessionTest : public SessionFixture {
public:
    void giveDeviceInfo()
    {
        service().setDeviceInfo(Json {{"name", "Desk"}, {"serial", "guest-serial-1"}, {"system", "Windows 11"}});
    }

    // When a request to `path` arrives at the fake (before its answer).
    void onRequest(const QString& path, std::function<void()> action)
    {
        // The fake is sender and context object at once, so the connection ends with it. The
        // action is moved into the handler because it has to outlive this call, and it runs again
        // for each later request whose path matches exactly, "/v1" included.
        QObject::connect(&backend, &FakeBackend::requestReceived, &backend,
            [path, action = std::move(action)](const fakes::FakeRequest& request) {
                if (request.path == path)
                    action();
            });
    }
};

const QString kUserJson = QStringLiteral(R"({"id":"42","status":"active"})");

// What a start brings back from the stored values; a corrupt one is
// skipped on its own.
struct RestoreCase {
    const char* name;
    // Written in this order before the start; the key is first, the raw stored text second.
    std::vector<std::pair<QString, QString>> stored;
    // One flag drives several expectations, since token and user come back together or not at all:
    // the session flag, the current user, the service's token and, when true, the client's token.
    bool restored;
    // The devices left after unreadable entries are dropped. It also decides the signal: one
    // devicesChanged for a filled list, none for an empty one.
    std::size_t devices;
    bool bonus;
};

class Restore : public SessionTest, public ::testing::WithParamInterface<RestoreCase> { };

} // namespace

TEST_P(Restore, TakesWhatReadsWellAndSkipsTheRest)
{
    const RestoreCase& row = GetParam();
    for (const auto& [key, value] : row.stored)
        store(key, value);
    // Attached before initStorage() because the signal under test is sent while the start restores
    // the list.
    QSignalSpy devices(&service(), &ApiService::devicesChanged);
    initStorage();
    EXPECT_EQ(service().sessionRestored(), row.restored);
    EXPECT_EQ(service().currentUser().has_value(), row.restored);
    EXPECT_EQ(service().token().has_value(), row.restored) << "a token without its user stays in storage only";
    EXPECT_EQ(service().devices().size(), row.devices);
    EXPECT_EQ(devices.count(), row.devices > 0 ? 1 : 0);
    EXPECT_EQ(service().bonusStatus().has_value(), row.bonus);
    if (row.restored) {
        EXPECT_EQ(service().restoredUser(), service().currentUser());
        EXPECT_EQ(client().token(), std::optional<std::string>("qv_stored"));
    }
}

// In "Everything" the device list has three entries: a text id, a numeric id and a bare string.
// Two are expected, so a numeric id is accepted and the entry that is not a map is dropped without
// losing the list. "[1]" as a bonus status and a map as the device list are valid JSON of the
// wrong shape, and they are skipped just like text that does not parse. None of these costs the
// user the session.
INSTANTIATE_TEST_SUITE_P(StoredValues, Restore,
    ::testing::Values(
        RestoreCase {"Everything",
            {{ApiService::kTokenKey, "qv_stored"}, {ApiService::kCurrentUserKey, kUserJson},
                {ApiService::kCurrentDeviceIdKey, "7"}, {ApiService::kDevicesKey, R"([{"id":"7"},{"id":8},"junk"])"},
                {ApiService::kBonusStatusKey, R"({"code":0,"data":{"bonuses":[]}})"}},
            true, 2, true},
        RestoreCase {"TokenWithoutUser", {{ApiService::kTokenKey, "qv_stored"}}, false, 0, false},
        RestoreCase {"UserIsAList",
            {{ApiService::kTokenKey, "qv_stored"}, {ApiService::kCurrentUserKey, R"([{"id":"42"}])"}}, false, 0, false},
        RestoreCase {"UserNotJson", {{ApiService::kTokenKey, "qv_stored"}, {ApiService::kCurrentUserKey, "{id"}}, false,
            0, false},
        RestoreCase {"DevicesNotJson",
            {{ApiService::kTokenKey, "qv_stored"}, {ApiService::kCurrentUserKey, kUserJson},
                {ApiService::kDevicesKey, "[{\"id\":"}, {ApiService::kBonusStatusKey, "[1]"}},
            true, 0, false},
        RestoreCase {"DevicesAMap",
            {{ApiService::kTokenKey, "qv_stored"}, {ApiService::kCurrentUserKey, kUserJson},
                {ApiService::kDevicesKey, R"({"id":"7"})"}, {ApiService::kBonusStatusKey, "not json"}},
            true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, TheStoredDevicesAreMarkedByTheCurrentDeviceId)
{
    store(ApiService::kTokenKey, "qv_stored");
    store(ApiService::kCurrentUserKey, kUserJson);
    // The current id is stored as the text "8" while the matching device carries the number 8, so
    // the mark depends on comparing the two across types. The other device must hold an explicit
    // false.
    store(ApiService::kCurrentDeviceIdKey, "8");
    store(ApiService::kDevicesKey, R"([{"id":"7"},{"id":8}])");
    initStorage();
    ASSERT_EQ(service().devices().size(), 2u);
    EXPECT_EQ(service().devices()[0]["is_current"], false);
    EXPECT_EQ(service().devices()[1]["is_current"], true);
}

TEST_F(SessionTest, SavingStoresTheSessionAndClearingRemovesItAll)
{
    initStorage();
    QSignalSpy saved(&service(), &ApiService::sessionSaved);
    // This sets the session in memory only; saveSession() is what writes it. The id is a number on
    // purpose: the stored map keeps it as 9, while the sessionSaved signal below carries it as the
    // text "9".
    service().setSessionForTesting(QStringLiteral("qv_saved"), Json {{"id", 9}, {"status", "guest"}});
    EXPECT_TRUE(service().isGuest());
    run(service().saveSession());
    EXPECT_EQ(stored(ApiService::kTokenKey), QStringLiteral("qv_saved"));
    EXPECT_EQ(stored(ApiService::kCurrentUserKey), QStringLiteral(R"({"id":9,"status":"guest"})"));
    EXPECT_TRUE(base.store().getInt(ApiService::kTokenTimestampKey).hasValue());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("9"));

    // Devices and bonus status are written by hand so that the clearing has more to remove than
    // the token, timestamp and user just saved.
    store(ApiService::kDevicesKey, "[]");
    store(ApiService::kBonusStatusKey, "{}");
    run(service().clearStoredSession());
    for (const QString& key : {ApiService::kTokenKey, ApiService::kTokenTimestampKey, ApiService::kCurrentUserKey,
             ApiService::kCurrentDeviceIdKey, ApiService::kDevicesKey, ApiService::kBonusStatusKey})
        EXPECT_FALSE(base.store().contains(key)) << key.toStdString();
}

// The token lives in the credential store: an earlier version's copy in
// the file moves there at the start without signing anyone out, a saved
// session's token never reaches the file, and a sign-out deletes it.
TEST_F(SessionTest, TheTokenIsKeptInTheCredentialStoreAndNeverInTheFile)
{
    // The two tokens in this test have long, distinct endings, so that the search through the
    // file's raw bytes further down cannot match something else by chance.
    store(ApiService::kTokenKey, "qv_stored_6b1d9e4f");
    store(ApiService::kCurrentUserKey, kUserJson);
    initStorage();
    EXPECT_TRUE(service().sessionRestored());
    EXPECT_EQ(client().token(), std::optional<std::string>("qv_stored_6b1d9e4f"));
    EXPECT_EQ(base.credentials().entries.value(ApiService::kTokenKey), "qv_stored_6b1d9e4f");
    // Moving means both halves: the credential store has the token and the file's entry is gone.
    // The client's token is checked as well, because the move must not cost the running session
    // anything.
    EXPECT_FALSE(base.store().contains(ApiService::kTokenKey));

    service().setSessionForTesting(QStringLiteral("qv_saved_2c7a0f3e"), Json {{"id", "42"}, {"status", "active"}});
    run(service().saveSession());
    EXPECT_EQ(base.credentials().entries.value(ApiService::kTokenKey), "qv_saved_2c7a0f3e");
    // Reads the raw bytes instead of asking the store, because a database file can still hold the
    // text of a row that can no longer be looked up. Finding "current_user" first shows that the
    // bytes read do contain stored data; without that, the absence of the tokens would prove
    // little.
    QFile file(base.store().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("current_user"));
    EXPECT_FALSE(bytes.contains("qv_stored_6b1d9e4f") || bytes.contains("qv_saved_2c7a0f3e"));

    EXPECT_EQ(run(service().logout(true))["code"], 0);
    EXPECT_FALSE(base.credentials().entries.contains(ApiService::kTokenKey));
}

// A credential store whose write outlived its time limit and then landed
// after all: the sign-out still deletes the token there, or leaves the mark
// that has the next start delete it, so nobody is signed back in.
struct LateWriteCase {
    const char* name;
    // False stands for a credential store that gives no answer during the sign-out, so the token
    // can't be removed there and only the mark can carry the removal over to the next start.
    bool reachableAtSignOut;
    // The removal too is made only after its limit has answered for it.
    bool lateAtSignOut;
};

class LateCredentialWrite : public SessionTest, public ::testing::WithParamInterface<LateWriteCase> { };

TEST_P(LateCredentialWrite, ASignOutHoldsThroughARestart)
{
    fakes::CatalogueAccount* demo = catalogue.accountByEmail(FakeCatalogue::kDemoEmail);
    ASSERT_NE(demo, nullptr);
    // The token is issued by the fake, so the backend would accept it. If the sign-out left it
    // behind, the check after the restart would answer as authenticated; with an invented token, a
    // refusal by the backend would hide that.
    const QString token = QString::fromStdString(catalogue.signIn(demo->id, "test-device-serial"));
    initStorage();
    // Set before saving, so the write is reported as out of time and still lands. The assertion
    // below confirms that the entry exists, without which the sign-out would have nothing to
    // remove.
    base.credentials().late = true;
    service().setSessionForTesting(token, Json {{"id", std::to_string(demo->id)}, {"status", "active"}});
    run(service().saveSession());
    ASSERT_EQ(base.credentials().entries.value(ApiService::kTokenKey), token) << "the late write landed";

    // Both switches are set between the save and the sign-out, so the row's conditions affect the
    // removal and not the write before it.
    base.credentials().late = GetParam().lateAtSignOut;
    base.credentials().reachable = GetParam().reachableAtSignOut;
    EXPECT_EQ(run(service().logout(true))["code"], 0);

    // A restart with the credential store answering again.
    base.credentials().late = false;
    base.credentials().reachable = true;
    // A restart is played by dropping the shared store and the API singletons. The client reached
    // through client() afterwards is a new one, so it has to be given the test's timing again
    // before anything starts.
    quorval::KeyValueStore::resetSharedForTesting();
    resetApiSingletons();
    client().setTiming(timing);
    initStorage();
    // Awaited before the checks, so that a token still kept by the credential store would have
    // been loaded and would show up in token().
    run(service().loadCredentials());
    EXPECT_FALSE(service().token().has_value());
    EXPECT_EQ(run(service().checkAuth(false))["data"]["authenticated"], false);
    EXPECT_FALSE(base.credentials().entries.contains(ApiService::kTokenKey));
    EXPECT_FALSE(base.store().contains(ApiService::kTokenKey));
    // The removal mark has to go as well once the removal has been made; the earlier checks would
    // pass with the mark still in the file.
    EXPECT_FALSE(base.store().contains(quorval::SessionStorage::removalMarkOf(ApiService::kTokenKey)));
}

// The rows differ in how the removal goes: made in time, made only after its limit has passed, or
// not possible at all until the restart. The state expected after the restart is the same for the
// three.
INSTANTIATE_TEST_SUITE_P(Session, LateCredentialWrite,
    ::testing::Values(LateWriteCase {"storeAnswersAgain", true, false}, LateWriteCase {"removalLateToo", true, true},
        LateWriteCase {"storeGone", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The configuration the provider puts in the user map holds node
// credentials: the stored copy of the map leaves it out, and one an earlier
// version stored with it loses it at the start.
TEST_F(SessionTest, TheStoredUserMapHoldsNoConfiguration)
{
    // The configuration is kept in its Base64 form, since that is the text that would appear in
    // the stored map and the one searched for in the file at the end.
    const std::string config
        = QByteArray(R"({"outbounds":[{"password":"node-pass-3e9d1c"}]})").toBase64().toStdString();
    store(ApiService::kTokenKey, "qv_stored_8a2f4c6e");
    store(ApiService::kCurrentUserKey,
        QString::fromStdString(Json {{"id", "42"}, {"status", "active"}, {"encoded_config", config}}.dump()));
    initStorage();
    ASSERT_TRUE(service().sessionRestored());
    // Reads and parses the stored map anew at each call, so the checks see the state after the
    // latest write. A missing value becomes an empty map, which would pass the check for the
    // absent configuration; the check of the id is what rules that out.
    const auto storedUser
        = [&] { return Json::parse(stored(ApiService::kCurrentUserKey).value_or("{}").toStdString()); };
    EXPECT_FALSE(storedUser().contains("encoded_config"));
    EXPECT_EQ(storedUser()["id"], "42");

    (*service().currentUserMap())["encoded_config"] = config;
    // The configuration was just put back into the live map. Saving must therefore strip a copy:
    // the stored map lacks the entry while the current user still has it.
    run(service().saveSession());
    EXPECT_FALSE(storedUser().contains("encoded_config"));
    EXPECT_EQ(service().currentUser()->value("encoded_config", ""), config) << "memory keeps it";
    QFile file(base.store().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The parsed map only shows the current row. The raw bytes also show whether text from the row
    // stored at the beginning, which did contain the configuration, is still lying in the file.
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(config)));
}

TEST_F(SessionTest, SignOutClearsTheStoredSessionAndTheStreams)
{
    storeDemoSession();
    store(ApiService::kDevicesKey, R"([{"id":"1"}])");
    initStorage();
    // The spies are attached after the start so that the signals of the restore are not counted,
    // and the single userChanged and devicesChanged belong to the sign-out.
    QSignalSpy users(&service(), &ApiService::userChanged);
    QSignalSpy devices(&service(), &ApiService::devicesChanged);
    const Json answer = run(service().logout(true));
    EXPECT_EQ(answer["code"], 0);
    // The three stored keys are checked apart from the memory state below, because a session
    // cleared only in memory would return at the next start.
    EXPECT_FALSE(base.store().contains(ApiService::kTokenKey));
    EXPECT_FALSE(base.store().contains(ApiService::kCurrentUserKey));
    EXPECT_FALSE(base.store().contains(ApiService::kDevicesKey));
    EXPECT_FALSE(client().token().has_value());
    ASSERT_EQ(users.count(), 1);
    EXPECT_FALSE(service().currentUser().has_value());
    EXPECT_EQ(devices.count(), 1);
    EXPECT_TRUE(service().devices().empty());
}

// A sign-out on a full disk holds through a restart, whether the disk took
// the delete or only the blanking in place that needs no new room; the
// running app does not take the session back from the store either, and
// the rest of what was stored stays as it was.
struct FullDiskCase {
    const char* name;
    // Rows stored around each session key, each in its own write: they
    // spread the session over many pages, and a delete of all of it then
    // needs more journal than the earlier writes left.
    int rowsAround;
    // Whether the disk is expected to refuse at least one write during the sign-out. It keeps the
    // two rows honest: without it, the blanking row could pass through an ordinary delete.
    bool deleteRefused;
};

class FullDiskSignOut : public SessionTest, public ::testing::WithParamInterface<FullDiskCase> { };

TEST_P(FullDiskSignOut, HoldsThroughARestart)
{
    testing_support::FullDisk disk;
    // With 20 rows around each of the six session keys this makes 120 extra rows, or 108,000
    // characters of filler. With 0 rows the loop below writes nothing and the session stays
    // compact enough for the delete to fit.
    const QString filler(900, QLatin1Char('v'));
    const QStringList sessionKeys {ApiService::kTokenKey, ApiService::kTokenTimestampKey,
        ApiService::kCurrentDeviceIdKey, ApiService::kCurrentUserKey, ApiService::kBonusStatusKey,
        ApiService::kDevicesKey};
    for (const QString& key : sessionKeys)
        for (int row = 0; row < GetParam().rowsAround; ++row)
            ASSERT_TRUE(base.store().setString(key + QString::number(row), filler).result());
    storeDemoSession();
    store(ApiService::kDevicesKey, R"([{"id":"1"}])");
    store(ApiService::kCurrentDeviceIdKey, "1");
    const QString theme = QStringLiteral("brenmoor.quorval.v1.theme_mode");
    // Awaited: the writes before it are committed by then, in their order.
    ASSERT_TRUE(base.store().setString(theme, "dark").result());
    initStorage();
    ASSERT_TRUE(service().currentUser().has_value());

    // Filled only after the session, the theme and the start have been written, so the sign-out is
    // the first step that meets the lack of room. It must still answer with code 0.
    disk.fill();
    EXPECT_EQ(run(service().logout(true))["code"], 0);
    EXPECT_EQ(disk.refusedWrites() > 0, GetParam().deleteRefused);
    // The next request's credentials come from the store's memory.
    run(service().loadCredentials());
    EXPECT_FALSE(client().token().has_value());

    // A restart with the disk still full.
    quorval::KeyValueStore::resetSharedForTesting();
    // The in-memory state goes too, so what the second start finds can come only from storage.
    resetApiSingletons();
    client().setTiming(timing);
    initStorage();
    EXPECT_FALSE(service().currentUser().has_value());
    EXPECT_FALSE(service().sessionRestored());
    EXPECT_FALSE(client().token().has_value());
    // A blanked row still exists in the table, so contains() has to treat it as absent. This is
    // checked with the disk still full, before any later write could have removed the rows.
    for (const QString& key : sessionKeys)
        EXPECT_FALSE(base.store().contains(key)) << key.toStdString();
    // The theme and the filler rows are neighbours of the session's rows; reading them back shows
    // that the blanking touched nothing but its targets.
    EXPECT_EQ(stored(theme), QStringLiteral("dark"));
    for (int row = 0; row < GetParam().rowsAround; ++row)
        EXPECT_EQ(stored(ApiService::kTokenKey + QString::number(row)), filler);

    // With room again, the rows themselves go at the next write.
    disk.makeRoom();
    // An unrelated setting, written only to trigger the pending removal now that there is room.
    ASSERT_TRUE(base.store().setString(QStringLiteral("brenmoor.quorval.v1.selected_zone"), "jp").result());
    quorval::KeyValueStore::resetSharedForTesting();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(base.store().path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    // Asks the table directly because the store's own contains() was already false while blanked
    // rows were still present. Only the row count can tell that they are really gone.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM entries WHERE kind = 0", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// Only the number of surrounding rows changes between the cases: with none the delete goes through
// on the full disk, with 20 per key it is refused and the blanking has to do the work.
INSTANTIATE_TEST_SUITE_P(Session, FullDiskSignOut,
    ::testing::Values(FullDiskCase {"deleteFits", 0, false}, FullDiskCase {"onlyBlankingFits", 20, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The backend refuses a restored session while the disk is full: the
// refused user's session stays gone through a restart, with the token kept
// by the credential store or, where none answers, in the file.
class FullDiskExpiry : public SessionTest, public ::testing::WithParamInterface<bool> { };

TEST_P(FullDiskExpiry, HoldsThroughARestart)
{
    const bool credentialStore = GetParam();
    testing_support::FullDisk disk;
    // Set before anything is stored, because it decides where the token ends up: in the credential
    // store when it answers, in the file when it does not.
    base.credentials().reachable = credentialStore;
    // A user map that fills a page of its own amid other rows: its delete
    // rebalances the pages around it, which needs more journal than the
    // earlier writes left, and only the blanking in place fits.
    const QString filler(900, QLatin1Char('v'));
    for (int row = 0; row < 20; ++row)
        ASSERT_TRUE(base.store().setString(ApiService::kCurrentUserKey + QString::number(row), filler).result());
    // The note brings the dumped map to 3,339 characters, against 900 for each of the surrounding
    // rows.
    const Json user {{"id", "42"}, {"status", "active"}, {"note", std::string(3'300, 'v')}};
    // The fake never issued this token, so the check below gets a genuine 401 without a scripted
    // answer.
    store(ApiService::kTokenKey, "qv_refused_4c8e2a61");
    store(ApiService::kCurrentDeviceIdKey, "1");
    ASSERT_TRUE(base.store().setString(ApiService::kCurrentUserKey, QString::fromStdString(user.dump())).result());
    initStorage();
    ASSERT_TRUE(service().sessionRestored());

    disk.fill();
    // The refusal, not a sign-out, starts the clearing here. The token has to leave memory even
    // though the disk cannot take the delete.
    EXPECT_EQ(run(service().checkAuth(false))["code"], 401);
    EXPECT_FALSE(service().token().has_value());
    // Shows that the disk did refuse a write. If the delete had fitted, the rest of the test would
    // pass without having exercised the blanking.
    EXPECT_GT(disk.refusedWrites(), 0);

    quorval::KeyValueStore::resetSharedForTesting();
    resetApiSingletons();
    client().setTiming(timing);
    initStorage();
    EXPECT_FALSE(service().sessionRestored());
    EXPECT_FALSE(service().currentUser().has_value());
    // Without this load, a token left in the credential store could go unnoticed, since the start
    // alone may not have brought it into memory.
    run(service().loadCredentials());
    EXPECT_FALSE(service().token().has_value());
    for (const QString& key : {ApiService::kTokenKey, ApiService::kCurrentUserKey, ApiService::kCurrentDeviceIdKey})
        EXPECT_FALSE(base.store().contains(key)) << key.toStdString();
    EXPECT_FALSE(base.credentials().entries.contains(ApiService::kTokenKey));

    // Closed before the full disk goes: the store would retry through it.
    disk.makeRoom();
    quorval::KeyValueStore::resetSharedForTesting();
}

INSTANTIATE_TEST_SUITE_P(Session, FullDiskExpiry, ::testing::Values(true, false),
    [](const auto& info) { return std::string(info.param ? "credentialStore" : "noCredentialStore"); });

// Guest registration: what it answers, and what it leaves behind.
struct GuestCase {
    const char* name;
    // Runs after the storage has started and the device info is set, directly before the
    // registration. It can therefore put a session in memory or hook into a request without the
    // start interfering.
    std::function<void(SessionTest&)> arrange;
    std::int64_t code;
    const char* message;
    // True when the registration gave way to another session. The answer then still has code 0, so
    // a caller can tell the two apart only by this field; a missing field counts as false.
    bool guarded;
    // The token held at the end: "guest" (the new one), "other", or "".
    const char* tokenAfter;
    // Separate from the token in memory: the "other" session is set in memory only, so these rows
    // expect nothing stored. A true here would mean that the guest's token was left behind.
    bool storedToken;
};

class Guest : public SessionTest, public ::testing::WithParamInterface<GuestCase> { };

TEST_P(Guest, Registration)
{
    const GuestCase& row = GetParam();
    initStorage();
    giveDeviceInfo();
    row.arrange(*this);
    // Counted after the arrangement, so the "StoredSession" row can show that registerGuest()
    // returned without sending a request.
    const int registersBefore = backend.requestCount("POST", "/v1/auth/register");
    const Json answer = run(service().registerGuest());
    EXPECT_EQ(answer["code"], row.code);
    EXPECT_EQ(answer["message"], row.message);
    EXPECT_EQ(answer.value("guarded", false), row.guarded);
    const std::string token = service().token().value_or(QString()).toStdString();
    // The new token's value is chosen by the fake, so it is recognised by its prefix and by not
    // being the competing session's token.
    if (std::string(row.tokenAfter) == "guest") {
        EXPECT_TRUE(token.starts_with("qv_") && token != "qv_other");
    } else if (std::string(row.tokenAfter) == "other") {
        EXPECT_EQ(token, "qv_other");
    } else {
        EXPECT_TRUE(token.empty());
    }
    EXPECT_EQ(stored(ApiService::kTokenKey).has_value(), row.storedToken);
    if (std::string(row.name) == "StoredSession") {
        EXPECT_EQ(backend.requestCount("POST", "/v1/auth/register"), registersBefore);
    }
}

// The two races differ in when the sign-in lands. During the registration request, the guest's
// token has not been taken yet and must not be. During the profile request, the guest session is
// already being set up and has to yield. Both end with "qv_other" in memory, no stored token and
// guarded true. The two failures, 409 and 500, end with no token at all.
INSTANTIATE_TEST_SUITE_P(Answers, Guest,
    ::testing::Values(GuestCase {"Created", [](SessionTest&) {}, 0, "Guest account created", false, "guest", true},
        GuestCase {"StoredSession",
            [](SessionTest& t) {
                t.service().setSessionForTesting(QStringLiteral("qv_other"), Json {{"id", "1"}});
            },
            0, "Session already exists or is being established", true, "other", false},
        GuestCase {"Conflict",
            [](SessionTest& t) { t.backend.script("POST", "/v1/auth/register", FakeAnswer::envelope(409, "")); }, 409,
            "Guest registration failed", false, "", false},
        GuestCase {"ProfileFails",
            [](SessionTest& t) {
                t.backend.script("POST", "/v1/user", FakeAnswer::envelope(500, "down", nullptr, 500));
                t.store(ApiService::kCurrentDeviceIdKey, "3");
            },
            500, "Failed to retrieve user profile after guest registration", false, "", false},
        GuestCase {"SignInDuringRegistration",
            [](SessionTest& t) {
                t.onRequest(QStringLiteral("/v1/auth/register"), [] {
                    ApiService::instance().setSessionForTesting(QStringLiteral("qv_other"), Json {{"id", "1"}});
                });
            },
            0, "Session established during guest registration", true, "other", false},
        GuestCase {"SignInDuringProfile",
            [](SessionTest& t) {
                t.onRequest(QStringLiteral("/v1/user"), [] {
                    ApiService::instance().setSessionForTesting(QStringLiteral("qv_other"), Json {{"id", "1"}});
                });
            },
            0, "Session replaced during guest bootstrap", true, "other", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AFailedProfileAfterRegistrationLeavesNoHalfSession)
{
    initStorage();
    giveDeviceInfo();
    // Written after the start, so it is in storage only. Its absence at the end shows that the
    // failed registration clears stored values too, not just the device id and token it holds in
    // memory.
    store(ApiService::kBonusStatusKey, "{}");
    backend.script("POST", "/v1/user", FakeAnswer::envelope(500, "down", nullptr, 500));
    run(service().registerGuest());
    EXPECT_FALSE(service().currentDeviceId().has_value());
    EXPECT_FALSE(client().token().has_value());
    EXPECT_FALSE(base.store().contains(ApiService::kBonusStatusKey));
}

// The authentication check's answers.
struct AuthCase {
    const char* name;
    // Unlike the guest cases, each arrangement calls initStorage() itself, directly or through
    // restored(), because several of them must store values before the start reads them.
    std::function<void(SessionTest&)> arrange;
    std::int64_t code;
    const char* message;
    bool authenticated;
    // Read with a default of false, so an answer without the field counts as not cached.
    bool cached;
    bool tokenStoredAfter;
    // Not tied to the authenticated flag: a user can stay in memory while the answer says not
    // authenticated, as in "StoredUserWithoutToken".
    bool userAfter;
};

class AuthCheck : public SessionTest, public ::testing::WithParamInterface<AuthCase> { };

TEST_P(AuthCheck, Answers)
{
    const AuthCase& row = GetParam();
    row.arrange(*this);
    const Json answer = run(service().checkAuth(false));
    EXPECT_EQ(answer["code"], row.code);
    EXPECT_EQ(answer["message"], row.message);
    EXPECT_EQ(answer["data"]["authenticated"], row.authenticated);
    EXPECT_EQ(answer["data"].value("cached", false), row.cached);
    EXPECT_EQ(stored(ApiService::kTokenKey).has_value(), row.tokenStoredAfter);
    EXPECT_EQ(service().currentUser().has_value(), row.userAfter);
}

namespace {

// Stores first and starts second; the other way round, the start would find nothing to restore.
void restored(SessionTest& t)
{
    t.storeDemoSession();
    t.initStorage();
}

// Replaces the session at the moment the check's profile request reaches the fake. The answer then
// belongs to the earlier token and must not be applied to the new session.
void signedInElsewhere(SessionTest& t)
{
    QObject::connect(&t.backend, &FakeBackend::requestReceived, &t.backend, [](const fakes::FakeRequest& request) {
        if (request.path == QLatin1String("/v1/user"))
            ApiService::instance().setSessionForTesting(QStringLiteral("qv_other"), Json {{"id", "1"}});
    });
}

} // namespace

// The two "BackendDown" rows differ only in where the user came from. One restored from storage is
// trusted while the backend fails, giving a cached, authenticated answer. One set in memory after
// the start is not, though it stays as the current user. A 401 differs from both: the backend has
// decided, so the token and user are removed. "NoEndpoint" is treated like a failing backend.
INSTANTIATE_TEST_SUITE_P(Cases, AuthCheck,
    ::testing::Values(AuthCase {"FlowInProgress",
                          [](SessionTest& t) {
                              restored(t);
                              t.service().beginAuthFlow();
                          },
                          0, "Auth flow in progress", true, false, true, true},
        AuthCase {"StoredUserWithoutToken",
            [](SessionTest& t) {
                t.store(ApiService::kCurrentUserKey, kUserJson);
                t.initStorage();
            },
            0, "User data cached but not authenticated", false, false, false, true},
        AuthCase {"CorruptUserWithoutToken",
            [](SessionTest& t) {
                t.store(ApiService::kCurrentUserKey, "[1]");
                t.initStorage();
            },
            0, "Not authenticated", false, false, false, false},
        AuthCase {"Valid", &restored, 0, "Authentication valid", true, false, true, true},
        AuthCase {"RefusedToken",
            [](SessionTest& t) {
                t.store(ApiService::kTokenKey, "qv_dead");
                t.store(ApiService::kCurrentUserKey, kUserJson);
                t.initStorage();
            },
            401, "Authentication expired or invalid", false, false, false, false},
        AuthCase {"BackendDownWithRestoredUser",
            [](SessionTest& t) {
                restored(t);
                t.backend.script("POST", "/v1/user", FakeAnswer::envelope(500, "down", nullptr, 500));
            },
            0, "Using cached authentication", true, true, true, true},
        AuthCase {"BackendDownWithoutRestoredUser",
            [](SessionTest& t) {
                t.initStorage();
                t.service().setSessionForTesting(QStringLiteral("qv_memory"), Json {{"id", "5"}});
                t.backend.script("POST", "/v1/user", FakeAnswer::envelope(500, "down", nullptr, 500));
            },
            0, "Not authenticated", false, false, false, true},
        AuthCase {"NoEndpoint",
            [](SessionTest& t) {
                restored(t);
                quorval::NetworkManager::instance().setBaseUrlForTesting(std::nullopt);
            },
            0, "Using cached authentication", true, true, true, true},
        AuthCase {"TokenChangedMeanwhile",
            [](SessionTest& t) {
                restored(t);
                signedInElsewhere(t);
            },
            0, "Session changed during auth check", true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ChecksRunningTogetherShareOneRequest)
{
    restored(*this);
    const QFuture<Json> first = service().checkAuthOnce(true);
    // Started before the first has been waited for, and with the other argument, to show that a
    // differing argument does not split the shared check. Both callers get the same answer from
    // one profile request.
    const QFuture<Json> second = service().checkAuthOnce(false);
    EXPECT_EQ(wait(first)["message"], "Authentication valid");
    EXPECT_EQ(wait(second)["message"], "Authentication valid");
    EXPECT_EQ(backend.requestCount("POST", "/v1/user"), 1);
}

TEST_F(SessionTest, ARefusedTokenClearsTheStoredSessionSoAGuestCanFollow)
{
    store(ApiService::kTokenKey, "qv_dead");
    store(ApiService::kCurrentUserKey, kUserJson);
    store(ApiService::kCurrentDeviceIdKey, "4");
    initStorage();
    run(service().checkAuth(true));
    EXPECT_FALSE(base.store().contains(ApiService::kCurrentDeviceIdKey));
    EXPECT_FALSE(service().sessionRestored());
    giveDeviceInfo();
    // This works only because the refusal cleared the session. With a token still held,
    // registerGuest() would have answered that a session already exists, as in the "StoredSession"
    // case.
    const Json guest = run(service().registerGuest());
    EXPECT_EQ(guest["message"], "Guest account created");
    EXPECT_TRUE(service().isGuest());
}
