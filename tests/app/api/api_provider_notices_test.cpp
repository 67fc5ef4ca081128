// Notices and support tickets of ApiProvider against the fake catalogue:
// the unread count, marking one or all read (also while a reload replaces
// the list), publishing within the bounds, the ticket list told apart from
// a failed load, and new tickets refused.

#include "provider_test_support.h"

#include "core/app_exception.h"

using namespace provider_testing;
using fakes::FakeAnswer;

namespace {

// Scripts and request counts are both keyed by these strings. kMarkRead keeps its {id} literal, so
// a mark sent for n-301 is scripted and counted under the one template rather than under its own
// path.
const QString kUnreadCount = QStringLiteral("/v1/notices/unread-count");
const QString kMarkRead = QStringLiteral("/v1/notices/{id}/read");
const QString kMarkAll = QStringLiteral("/v1/notices/read-all");
const QString kPublish = QStringLiteral("/v1/admin/notices");
const QString kTickets = QStringLiteral("/v1/ticket");

// Every provider built here works on the fixture's one service, backend and catalogue. State left
// by one table row therefore reaches the next, unless the test clears requests and scripts or puts
// in a new catalogue.
class ApiProviderNoticesTest : public BackendProviderFixture {
protected:
    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
    }

    // The email must belong to a catalogue account, because the lookup result is dereferenced
    // unchecked. The role is written before the provider is built, so it is in the user map from
    // the provider's first look; publishing depends on it.
    std::unique_ptr<ApiProvider> signedInProvider(const char* email = fakes::FakeCatalogue::kDemoEmail)
    {
        signInAccount(email);
        // The role as POST /user gives it.
        (*service().currentUserMap())["role"] = catalogue.accountByEmail(email)->role;
        auto api = std::make_unique<ApiProvider>(service());
        return api;
    }

    // The demo account's notices: n-301 and n-302 unread, n-303 read.
    std::unique_ptr<ApiProvider> withNotices()
    {
        auto api = signedInProvider();
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the provider.
        EXPECT_TRUE(await(api->loadNotices()));
        EXPECT_EQ(api->unreadNoticeCount(), 2);
        return api;
    }

    // Returns a copy, so the result stays usable after a later load has replaced the provider's
    // list. An id that is not in the list gives nullopt, which lets a test tell a missing notice
    // from an unread one.
    static std::optional<quorval::Notice> noticeOf(const ApiProvider& api, const std::string& id)
    {
        for (const quorval::Notice& notice : api.notices())
            if (notice.id == id)
                return notice;
        return std::nullopt;
    }

    int requests(const char* method, const QString& path) const { return backend.requestCount(method, path); }
};

// The raised text of a refused submission, or "" when none was raised.
QCoro::Task<std::string> refusalOf(QCoro::Task<std::optional<Json>> submission)
{
    // The await has to sit inside the try: an exception thrown in the submission's coroutine is
    // rethrown at co_await, not where the task was created. Other exception types pass on to the
    // caller.
    try {
        co_await std::move(submission);
    } catch (const quorval::AppException& failure) {
        co_return failure.message();
    }
    // A refusal with an empty message would look the same as success, so callers must expect a
    // text that is not empty.
    co_return std::string();
}

} // namespace

TEST_F(ApiProviderNoticesTest, UnreadCountTakesOnlyANumber)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        bool updated;
        std::int64_t count;
    };
    // The fallback of 2 is what the catalogue reports for the demo account. 4.9 must give 4, which
    // tells truncation from rounding to 5, and the text "7" must not be converted.
    const Case cases[] = {
        {"a whole number", FakeAnswer::success(Json {{"unread_count", 7}}), true, 7},
        {"a real, truncated", FakeAnswer::success(Json {{"unread_count", 4.9}}), true, 4},
        {"numeric text", FakeAnswer::success(Json {{"unread_count", "7"}}), false, 2},
        {"no count", FakeAnswer::success(Json {{"unread", 7}}), false, 2},
        {"data not a map", FakeAnswer::success(Json::array({7})), false, 2},
        {"refused", FakeAnswer::envelope(500, "Database unavailable"), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto api = signedInProvider();
        // Loaded once from the catalogue before the script is set, so that a rejected answer has
        // to leave 2 standing. From a new provider, "unchanged" could not be told from a count
        // that was never loaded.
        ASSERT_TRUE(await(api->loadUnreadNoticeCount()));
        ASSERT_EQ(api->unreadNoticeCount(), 2);
        backend.scriptOnce("GET", kUnreadCount, c.answer);
        // Starts counting after the first load, so only the scripted answer's notification is
        // measured: one when the count is taken, none when it is rejected.
        ProviderNotes notes(*api);
        EXPECT_EQ(await(api->loadUnreadNoticeCount()), c.updated);
        EXPECT_EQ(api->unreadNoticeCount(), c.count);
        EXPECT_EQ(notes.count, c.updated ? 1 : 0);
        backend.clearScripts();
    }
}

TEST_F(ApiProviderNoticesTest, SignedOutTheCountIsZeroWithoutARequest)
{
    auto api = signedInProvider();
    ASSERT_TRUE(await(api->loadUnreadNoticeCount()));
    ASSERT_EQ(api->unreadNoticeCount(), 2);
    // The session is emptied before userChanged is emitted by hand, so whatever reacts to the
    // signal already finds the service signed out.
    service().setSessionForTesting(std::nullopt, std::nullopt);
    Q_EMIT service().userChanged(std::nullopt);
    // Forgets the GET of the signed-in load; the zero checked at the end then covers just the two
    // signed-out calls.
    backend.clearRequests();

    ProviderNotes notes(*api);
    // The result is false although the count drops from 2 to 0: it says whether a number was
    // fetched, not whether the count changed.
    EXPECT_FALSE(await(api->loadUnreadNoticeCount()));
    EXPECT_EQ(api->unreadNoticeCount(), 0);
    EXPECT_EQ(notes.count, 1);
    // Already 0: nothing to tell.
    EXPECT_FALSE(await(api->loadUnreadNoticeCount()));
    EXPECT_EQ(notes.count, 1);
    EXPECT_EQ(requests("GET", kUnreadCount), 0);
}

TEST_F(ApiProviderNoticesTest, MarkingOneNoticeRead)
{
    struct Case {
        const char* name;
        std::string id;
        std::optional<FakeAnswer> answer; // over the catalogue's
        bool result;
        int requests;
        bool readAfter;
        std::int64_t count;
        int notes;
    };
    // The first two rows end before a request but differ in result: an unknown id fails, while a
    // notice already read counts as done. A refusal still notifies once, though the notice stays
    // unread and the count stays 2.
    const Case cases[] = {
        {"unknown id", "n-999", std::nullopt, false, 0, false, 2, 0},
        {"already read", "n-303", std::nullopt, true, 0, true, 2, 0},
        {"refused", "n-301", FakeAnswer::envelope(404, "Notice not found"), false, 1, false, 2, 1},
        {"marked", "n-301", std::nullopt, true, 1, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto api = withNotices();
        backend.clearRequests();
        if (c.answer)
            backend.scriptOnce("POST", kMarkRead, *c.answer);
        ProviderNotes notes(*api);
        EXPECT_EQ(await(api->markNoticeRead(QString::fromStdString(c.id))), c.result);
        EXPECT_EQ(requests("POST", kMarkRead), c.requests);
        // n-999 has no notice to look at, so a default Notice takes its place and its isRead must
        // match the row's false.
        EXPECT_EQ(noticeOf(*api, c.id).value_or(quorval::Notice {}).isRead, c.readAfter);
        EXPECT_EQ(api->unreadNoticeCount(), c.count);
        EXPECT_EQ(notes.count, c.notes);
        // Holds for the refused row too: the return value reports the failure and no error text is
        // left behind.
        EXPECT_FALSE(api->lastErrorText().has_value());
        backend.clearScripts();
    }
}

// A notice load replaces the list while the mark is on its way: the answer
// patches the notice where it now stands, or nothing when it is gone.
TEST_F(ApiProviderNoticesTest, AMarkAnsweredAfterAReloadFindsItsNoticeAgain)
{
    struct Case {
        const char* name;
        bool removed; // the reload no longer holds n-301
        std::int64_t count;
    };
    // Both rows end at 2 by different ways. Moved: the reload finds n-310, n-302 and n-301 unread,
    // and the mark takes 3 down to 2. Gone: it finds n-310 and n-302 unread, and the mark must
    // subtract nothing.
    const Case cases[] = {
        {"moved behind a new notice", false, 2},
        {"gone from the list", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before has rearranged the notices; withNotices() and the index 0 below need the
        // original order.
        catalogue = fakes::FakeCatalogue();
        auto api = withNotices();
        // The mark's answer comes late (within the request core's attempt,
        // 3 s here) and leaves the catalogue's state.
        timing->scale[quorval::ApiWait::attemptLimit] = 0.1;
        backend.scriptOnce("POST", kMarkRead,
            FakeAnswer::success(Json {{"id", "n-301"}, {"is_read", true}}).after(std::chrono::milliseconds(2000)));
        // A copy, taken before the slot erases the entry. It is put back at the end of the list in
        // the first row and supplies the expected title afterwards.
        const Json marked = catalogue.notices[0];
        // Runs when the backend receives the mark, so the list changes while markNoticeRead() is
        // still waiting. The lambda holds this row's locals by reference and must be disconnected
        // before the loop body ends.
        QMetaObject::Connection reload
            = QObject::connect(&backend, &fakes::FakeBackend::requestReceived, [&](const fakes::FakeRequest& request) {
                  // The reload started below sends requests that come through this slot as well.
                  // Without the filter each of them would start another reload.
                  if (!request.path.endsWith(QStringLiteral("/read")))
                      return;
                  // In the first row the order becomes n-310, n-302, n-303, n-301, so the marked
                  // notice moves from index 0 to index 3.
                  catalogue.notices.erase(catalogue.notices.begin());
                  catalogue.notices.insert(catalogue.notices.begin(),
                      Json {{"id", "n-310"}, {"title", "Prices for the new year"},
                          {"content", "Plans keep their price for a year after purchase."}, {"status", "published"},
                          {"created_at", "2026-01-02T10:00:00Z"}, {"updated_at", "2026-01-02T10:00:00Z"}});
                  if (!c.removed)
                      catalogue.notices.push_back(marked);
                  // Not awaited, since a slot cannot wait: a QCoro task starts at once and runs on
                  // after its Task object is dropped. The mark's two-second delay gives it time to
                  // finish first.
                  api->loadNotices();
              });
        EXPECT_TRUE(await(api->markNoticeRead(QStringLiteral("n-301"))));
        QObject::disconnect(reload);

        ASSERT_FALSE(api->notices().empty());
        EXPECT_EQ(api->notices().front().id, "n-310");
        // A patch by the remembered position 0 would land on n-310 and mark the wrong notice read.
        EXPECT_FALSE(api->notices().front().isRead);
        const auto after = noticeOf(*api, "n-301");
        EXPECT_EQ(after.has_value(), !c.removed);
        if (after) {
            EXPECT_TRUE(after->isRead);
            // The mark's answer carries just an id and is_read. An intact title shows that the
            // notice was patched and not replaced by that answer.
            EXPECT_EQ(after->title, marked["title"].get<std::string>());
        }
        EXPECT_EQ(api->unreadNoticeCount(), c.count);
        backend.clearScripts();
    }
}

TEST_F(ApiProviderNoticesTest, TheCountStopsAtZero)
{
    auto api = withNotices();
    // Brings the count to 0 while n-301 is still unread in the list. The mark is then sent and
    // succeeds, and plain subtraction would leave -1.
    backend.scriptOnce("GET", kUnreadCount, FakeAnswer::success(Json {{"unread_count", 0}}));
    ASSERT_TRUE(await(api->loadUnreadNoticeCount()));
    ASSERT_EQ(api->unreadNoticeCount(), 0);
    EXPECT_TRUE(await(api->markNoticeRead(QStringLiteral("n-301"))));
    EXPECT_TRUE(noticeOf(*api, "n-301")->isRead);
    EXPECT_EQ(api->unreadNoticeCount(), 0);
}

TEST_F(ApiProviderNoticesTest, MarkingAllRead)
{
    struct Case {
        const char* name;
        bool zeroFirst; // the count already 0, a notice still unread
        std::optional<FakeAnswer> answer;
        bool result;
        int requests;
        bool allRead;
    };
    // The first row is decided by the count alone: at 0 the call succeeds without a request, and
    // the notices still unread in the list stay so.
    const Case cases[] = {
        {"count already 0", true, std::nullopt, true, 0, false},
        {"refused", false, FakeAnswer::envelope(500, "Database unavailable"), false, 1, false},
        {"marked", false, std::nullopt, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = fakes::FakeCatalogue();
        auto api = withNotices();
        if (c.zeroFirst) {
            backend.scriptOnce("GET", kUnreadCount, FakeAnswer::success(Json {{"unread_count", 0}}));
            ASSERT_TRUE(await(api->loadUnreadNoticeCount()));
        }
        if (c.answer)
            backend.scriptOnce("POST", kMarkAll, *c.answer);
        backend.clearRequests();
        ProviderNotes notes(*api);
        EXPECT_EQ(await(api->markAllNoticesRead()), c.result);
        EXPECT_EQ(requests("POST", kMarkAll), c.requests);
        // The two numbers agree in each row: a sent request notifies once whether it is accepted
        // or refused, and a skipped one not at all.
        EXPECT_EQ(notes.count, c.requests);
        // Kept in one variable so that begin and end belong to the same list. The size is asserted
        // first because all_of is true for an empty one.
        const auto notices = api->notices();
        ASSERT_EQ(notices.size(), 3U);
        EXPECT_EQ(std::all_of(notices.begin(), notices.end(), [](const auto& n) { return n.isRead; }), c.allRead);
        EXPECT_EQ(api->unreadNoticeCount(), c.allRead || c.zeroFirst ? 0 : 2);
        backend.clearScripts();
    }
}

// Bounds in characters after trimming: the title 5 to 100, the content 10
// to 5,000.
TEST_F(ApiProviderNoticesTest, PublishingWithinTheBounds)
{
    // Exactly 10 characters, the lower bound, just as "Title" is exactly 5; each row then moves
    // one of the two across a limit.
    const QString content = QStringLiteral("Ten chars!");
    const QString title = QStringLiteral("Title");
    struct Case {
        const char* name;
        QString title;
        QString content;
        bool published;
    };
    // "  Four \n" has 8 characters raw but 4 once trimmed, so it is refused. The 100 emoji take
    // 200 UTF-16 units or 400 UTF-8 bytes, and counting either would put them over the limit of
    // 100.
    const Case cases[] = {
        {"title of 4", QStringLiteral("Four"), content, false},
        {"title of 4 once trimmed", QStringLiteral("  Four \n"), content, false},
        {"title of 5", title, content, true},
        {"title of 100", QString(100, QLatin1Char('t')), content, true},
        {"title of 101", QString(101, QLatin1Char('t')), content, false},
        {"content of 9", title, QStringLiteral("Nine char"), false},
        {"content of 10", title, content, true},
        {"content of 5000", title, QString(5000, QLatin1Char('c')), true},
        {"content of 5001", title, QString(5001, QLatin1Char('c')), false},
        // Characters, not bytes or UTF-16 units.
        {"title of 5 accented letters", QStringLiteral("Ünïcø"), content, true},
        {"title of 100 emoji", QString::fromUcs4(std::u32string(100, U'\U0001F30F').data(), 100), content, true},
    };
    auto api = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
    ASSERT_TRUE(api->isAdmin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        ProviderNotes notes(*api);
        EXPECT_EQ(await(api->publishNotice(c.title, c.content)), c.published);
        EXPECT_EQ(requests("POST", kPublish), c.published ? 1 : 0);
        if (c.published) {
            // The list is loaded again and holds the new notice first.
            ASSERT_FALSE(api->notices().empty());
            EXPECT_EQ(QString::fromStdString(api->notices().front().title), c.title.trimmed());
        } else {
            // A text out of bounds is turned down before anything is sent, and silently: no
            // request and no notification.
            EXPECT_EQ(notes.count, 0);
        }
    }
}

TEST_F(ApiProviderNoticesTest, PublishingNeedsAnAdministratorAndTheBackendsYes)
{
    auto member = signedInProvider();
    // The bounds are met here, so the role alone stops the call, before a request is made.
    EXPECT_FALSE(await(member->publishNotice(QStringLiteral("A fine title"), QStringLiteral("A fine content"))));
    EXPECT_EQ(requests("POST", kPublish), 0);

    auto admin = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
    backend.scriptOnce("POST", kPublish, FakeAnswer::envelope(400, "Title and content required"));
    ProviderNotes notes(*admin);
    EXPECT_FALSE(await(admin->publishNotice(QStringLiteral("A fine title"), QStringLiteral("A fine content"))));
    EXPECT_EQ(requests("POST", kPublish), 1);
    // Unlike a text out of bounds, a refusal by the backend does notify once.
    EXPECT_EQ(notes.count, 1);
}

// A failed load answers an empty list marked not loaded, so a caller keeps
// its cached tickets; an empty answer is loaded.
TEST_F(ApiProviderNoticesTest, TicketsLoadedEmptyOrFailed)
{
    struct Case {
        const char* name;
        std::optional<FakeAnswer> answer;
        bool loaded;
        std::size_t tickets;
        std::optional<std::string> error;
    };
    // Of the failures, only the timeout leaves an error text; the others show in loaded alone. One
    // ticket with an unreadable id fails the whole load. The row without an answer has to come
    // first, because scripts are not cleared in this loop.
    const Case cases[] = {
        {"the catalogue's", std::nullopt, true, 2, std::nullopt},
        {"a bare list", FakeAnswer::success(Json::array({Json {{"id", 7}, {"subject", "Hello"}}})), true, 1,
            std::nullopt},
        {"none yet", FakeAnswer::success(Json {{"tickets", Json::array()}}), true, 0, std::nullopt},
        {"refused", FakeAnswer::envelope(500, "Database unavailable"), false, 0, std::nullopt},
        {"an unreadable ticket", FakeAnswer::success(Json {{"tickets", Json::array({Json {{"id", "seven"}}})}}), false,
            0, std::nullopt},
        {"timed out", FakeAnswer::hang(), false, 0, std::string(quorval::kGuardTimeoutText)},
    };
    // The guard (3 s) gives up well before the request core's first
    // attempt (30 s) does.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    auto api = signedInProvider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            backend.script("GET", kTickets, *c.answer);
        const ApiProvider::TicketLoad load = await(api->loadSupportTickets());
        EXPECT_EQ(load.loaded, c.loaded);
        EXPECT_EQ(load.tickets.size(), c.tickets);
        EXPECT_EQ(api->lastErrorText().has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(api->lastError().toStdString(), *c.error);
        }
        // The provider is shared by all rows and keeps its last error, so the text is removed
        // before the next row checks for one.
        api->setLastError(std::nullopt);
        drainRequests();
    }
}

// The conversation as a list or as JSON text reads the same; text that
// does not decode and an empty text give no replies. Reply times keep
// their microseconds.
TEST_F(ApiProviderNoticesTest, TicketRepliesInEveryForm)
{
    const Json reply = Json::array(
        {Json {{"from", "support"}, {"time", "2026-03-01T10:20:30.123456789Z"}, {"txt", "Try the Osaka servers."}}});
    struct Case {
        const char* name;
        Json responses;
        std::size_t replies;
    };
    // A broken conversation costs the replies but not the ticket: the load still succeeds and the
    // ticket is listed with an empty array.
    const Case cases[] = {
        {"a list", reply, 1},
        {"JSON text", Json(reply.dump()), 1},
        {"text that is not JSON", Json("[{\"from\": \"support\""), 0},
        {"empty text", Json(""), 0},
    };
    auto api = signedInProvider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.scriptOnce("GET", kTickets,
            FakeAnswer::success(Json {{"tickets",
                Json::array({Json {{"id", 4001}, {"user_id", 1001}, {"subject", "Slow speeds"},
                    {"responses", c.responses}, {"created_at", "2026-03-01T09:00:00"}}})}}));
        const ApiProvider::TicketLoad load = await(api->loadSupportTickets());
        ASSERT_TRUE(load.loaded);
        ASSERT_EQ(load.tickets.size(), 1U);
        const Json& ticket = load.tickets.front();
        // The scripted ticket differs from what is expected here: the numeric user_id becomes
        // text, the absent status becomes "open", and a time without a zone is taken as UTC and
        // written with milliseconds.
        EXPECT_EQ(ticket["user_id"], "1001");
        EXPECT_EQ(ticket["status"], "open");
        EXPECT_EQ(ticket["created_at"], "2026-03-01T09:00:00.000Z");
        // Needed before the size check: size() of a JSON string is 1, so a conversation left as
        // text would pass for one reply.
        ASSERT_TRUE(ticket["responses"].is_array());
        ASSERT_EQ(ticket["responses"].size(), c.replies);
        if (c.replies) {
            EXPECT_EQ(ticket["responses"][0]["from"], "support");
            // The nine fractional digits are cut to six, not rounded: .123456789 gives .123456,
            // where rounding would give .123457.
            EXPECT_EQ(ticket["responses"][0]["time"], "2026-03-01T10:20:30.123456Z");
        }
    }
}

TEST_F(ApiProviderNoticesTest, ANewTicketOrTheRefusalRaised)
{
    auto api = signedInProvider();
    const auto created
        = await(api->submitSupportTicket(QStringLiteral("Cannot connect"), QStringLiteral("Since this morning.")));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ((*created)["subject"], "Cannot connect");
    EXPECT_EQ((*created)["status"], "open");
    // The catalogue puts the newest ticket first, so the front entry shows that the content
    // reached the backend.
    EXPECT_EQ(catalogue.tickets.front()["content"], "Since this morning.");

    struct Case {
        const char* name;
        FakeAnswer answer;
        std::string raised;
    };
    // An empty message from the backend is replaced by the provider's own text, so the raised
    // error is not blank.
    const Case cases[] = {
        {"with the backend's message", FakeAnswer::envelope(400, "Subject and content required"),
            "Subject and content required"},
        {"without one", FakeAnswer::envelope(403, ""), "Failed to submit support ticket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.scriptOnce("POST", kTickets, c.answer);
        ProviderNotes notes(*api);
        EXPECT_EQ(await(refusalOf(api->submitSupportTicket(QStringLiteral("Hi"), QStringLiteral("There")))), c.raised);
        // The exception is the sole report of a refused ticket: no notification is sent and no
        // error text is stored.
        EXPECT_EQ(notes.count, 0);
        EXPECT_FALSE(api->lastErrorText().has_value());
    }
}
