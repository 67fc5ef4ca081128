// The legal dialogs' choice of text: the backend's first complete document,
// else the stored copy, else the not-available text; trimmed; and no dialog
// once the page that asked is gone.

#include "notices_test_support.h"

#include "core/settings_keys.h"
#include "support/legal/legal_documents.h"

using namespace notices_testing;
using quorval::LegalDocuments;

namespace {

const QString kLegal = QStringLiteral("/v1/public/legal");

// Builds one entry in the shape shared by the backend's list and the stored copy. The hash and
// times are the same in each, so only the texts show which document a dialog took.
Json document(const char* terms, const char* privacy, int id = 1)
{
    return Json {{"id", id}, {"hash", "h"}, {"user_agreement", terms}, {"privacy_policy", privacy},
        {"created_at", "2026-01-01T00:00:00Z"}, {"updated_at", "2026-01-01T00:00:00Z"}};
}

class LegalDocumentsTest : public NoticesFixture {
protected:
    // Each sheet asked for, in the order of the calls, with the item it was to open over. Tests
    // compare that pointer and never read through it.
    std::vector<std::pair<QQuickItem*, LegalDocuments::Sheet>> sheets;

    void SetUp() override
    {
        NoticesFixture::SetUp();
        LegalDocuments::Dependencies dependencies;
        // Records the sheet instead of opening one. The lambda captures the fixture, so it must
        // not stay in the shared instance after the test; TearDown takes it out.
        dependencies.openSheet
            = [this](QQuickItem* context, const LegalDocuments::Sheet& sheet) { sheets.emplace_back(context, sheet); };
        LegalDocuments::instance().setDependencies(dependencies);
    }

    void TearDown() override
    {
        // The instance outlives each test. This comes before the base TearDown so that no call can
        // reach the fixture through the lambda while it is being taken down.
        LegalDocuments::instance().setDependencies(std::nullopt);
        NoticesFixture::TearDown();
    }

    void storeCopy(const Json& documents)
    {
        // The stored copy is the bare array as JSON text, without the "legals" object that wraps
        // it in a backend answer.
        store().setString(quorval::settings_keys::kPrefix + QStringLiteral("legal_documents"),
            QString::fromStdString(documents.dump()));
    }
};

} // namespace

TEST_F(LegalDocumentsTest, TheDialogShowsTheFirstCompleteDocumentOrTheFallback)
{
    struct Case {
        const char* name;
        std::optional<fakes::FakeAnswer> backend; // none: no ApiProvider
        std::optional<Json> stored;
        bool settings;
        const char* terms;
        const char* privacy;
    };
    const Json storedCopy = Json::array({document("Stored terms.", "Stored privacy.")});
    const auto answer = [](Json legals) { return fakes::FakeAnswer::success(Json {{"legals", std::move(legals)}}); };
    // A document counts only when both texts hold something. With terms "Fresh terms." and a
    // privacy text of three spaces, both dialogs take the stored copy, so texts of two sources are
    // never mixed.
    const Case cases[] = {
        {"the backend's document", answer(Json::array({document("Fresh terms.", "Fresh privacy.")})), storedCopy, true,
            "Fresh terms.", "Fresh privacy."},
        {"an incomplete answer falls back to the stored copy", answer(Json::array({document("Fresh terms.", "   ")})),
            storedCopy, true, "Stored terms.", "Stored privacy."},
        {"two complete documents: the first",
            answer(Json::array(
                {document("First terms.", "First privacy.", 1), document("Second terms.", "Second privacy.", 2)})),
            std::nullopt, true, "First terms.", "First privacy."},
        {"blank lines around the text", answer(Json::array({document("\n\n  Terms.\n\n", "\n Privacy. \n\n")})),
            std::nullopt, true, "Terms.", "Privacy."},
        {"the backend down", fakes::FakeAnswer::envelope(500, "Internal Server Error"), storedCopy, true,
            "Stored terms.", "Stored privacy."},
        {"no ApiProvider: the stored copy", std::nullopt, storedCopy, true, "Stored terms.", "Stored privacy."},
        {"no ApiProvider and no settings", std::nullopt, storedCopy, false, "Not available", "Not available"},
        {"nothing anywhere", fakes::FakeAnswer::envelope(500, "Internal Server Error"), std::nullopt, true,
            "Not available", "Not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheets.clear();
        // The store lasts through the whole loop. Without this, "nothing anywhere" could find the
        // copy of an earlier case and show "Stored terms." instead of the fallback.
        store().remove(quorval::settings_keys::kPrefix + QStringLiteral("legal_documents"));
        if (c.stored)
            storeCopy(*c.stored);
        auto settings = makeSettings();
        std::unique_ptr<ApiProvider> api;
        if (c.backend) {
            // Scripted for the whole case and not for one request, so whichever of the two dialogs
            // asks gets the same answer, until clearScripts ends the round.
            backend.script("GET", kLegal, *c.backend);
            api = std::make_unique<ApiProvider>(service());
        }
        QQuickItem page;
        awaitVoid(LegalDocuments::instance().showTermsOfUse(&page, api.get(), c.settings ? settings.get() : nullptr));
        awaitVoid(
            LegalDocuments::instance().showPrivacyPolicy(&page, api.get(), c.settings ? settings.get() : nullptr));
        // Stops the test here if a dialog is lacking or doubled, since the lines below index both
        // entries.
        ASSERT_EQ(sheets.size(), 2u);
        EXPECT_EQ(sheets[0].first, &page);
        EXPECT_EQ(sheets[0].second.title, "Terms of Use");
        EXPECT_EQ(sheets[0].second.text, QString::fromUtf8(c.terms));
        EXPECT_EQ(sheets[0].second.icon, (quorval::IconGlyph {0xF15C, true}));
        EXPECT_EQ(sheets[1].second.title, "Privacy Policy");
        EXPECT_EQ(sheets[1].second.text, QString::fromUtf8(c.privacy));
        EXPECT_EQ(sheets[1].second.icon, (quorval::IconGlyph {0xF3ED, false}));
        backend.clearScripts();
    }
}

// The answer is held back for 1000 ms, so the page is destroyed while the load is still under way,
// and the load then ends with nothing to open over.
TEST_F(LegalDocumentsTest, NoDialogOpensOnceThePageIsGone)
{
    timing->scale[quorval::ApiWait::attemptLimit] = 0.2;
    backend.scriptOnce("GET", kLegal,
        fakes::FakeAnswer::success(Json {{"legals", Json::array({document("Terms.", "Privacy.")})}})
            .after(std::chrono::milliseconds(1000)));
    ApiProvider api(service());
    auto page = std::make_unique<QQuickItem>();
    auto showing = LegalDocuments::instance().showTermsOfUse(page.get(), &api, nullptr);
    page.reset();
    // The load has to end before the count is read: an empty list during the wait would prove
    // nothing.
    awaitVoid(std::move(showing));
    EXPECT_TRUE(sheets.empty());
}

// Two taps during a slow load open one dialog.
TEST_F(LegalDocumentsTest, TwoTapsDuringASlowLoadOpenOneDialog)
{
    timing->scale[quorval::ApiWait::attemptLimit] = 0.2;
    backend.scriptOnce("GET", kLegal,
        fakes::FakeAnswer::success(Json {{"legals", Json::array({document("Terms.", "Privacy.")})}})
            .after(std::chrono::milliseconds(500)));
    ApiProvider api(service());
    auto page = std::make_unique<QQuickItem>();
    auto first = LegalDocuments::instance().showTermsOfUse(page.get(), &api, nullptr);
    // Started before the first call is awaited, so both taps fall into the same 500 ms wait. Both
    // tasks are then run to their end, and a second dialog would show up in the count.
    auto second = LegalDocuments::instance().showTermsOfUse(page.get(), &api, nullptr);
    awaitVoid(std::move(first));
    awaitVoid(std::move(second));
    EXPECT_EQ(sheets.size(), 1u);
    // Once it opened, the next tap opens it again.
    awaitVoid(LegalDocuments::instance().showTermsOfUse(page.get(), &api, nullptr));
    EXPECT_EQ(sheets.size(), 2u);
}

// No text and a text of nothing but white space are treated alike. Otherwise only the ends are
// trimmed: "\n Text \n" gives "Text".
TEST(LegalTextFallback, EmptyOrBlankTextsGiveTheNotAvailableText)
{
    EXPECT_EQ(LegalDocuments::legalTextOrFallback(std::nullopt, nullptr), "Not available");
    EXPECT_EQ(LegalDocuments::legalTextOrFallback(QStringLiteral(" \n\t "), nullptr), "Not available");
    EXPECT_EQ(LegalDocuments::legalTextOrFallback(QStringLiteral("\n Text \n"), nullptr), "Text");
}
