#pragma once

// The notice states over ApiProvider and the fake catalogue, with the bells'
// shared values on a hand-moved clock and the popup list in a private store.

#include "provider_test_support.h"

#include "app/core/manual_clock.h"
#include "core/key_value_store.h"
#include "support/notices/notice_bell.h"
#include "support/notices/notice_popup_store.h"
#include "support/notices/notice_refresh.h"
#include "support/notices/notice_time.h"

namespace notices_testing {

using namespace provider_testing;

inline const QString kNotices = QStringLiteral("/v1/notices");
inline const QString kUnreadCount = QStringLiteral("/v1/notices/unread-count");
inline const QString kMarkRead = QStringLiteral("/v1/notices/{id}/read");
inline const QString kMarkAll = QStringLiteral("/v1/notices/read-all");
inline const QString kPublish = QStringLiteral("/v1/admin/notices");

// A clock whose wall time can be set back while its monotonic time runs on.
class SettableWallClock final : public quorval::Clock {
public:
    shell_testing::ManualClock inner;
    std::chrono::milliseconds wallShift {0};

    std::chrono::milliseconds now() const override { return inner.now(); }
    std::chrono::system_clock::time_point wallNow() const override { return inner.wallNow() + wallShift; }
    std::unique_ptr<quorval::ClockTimer> callAfter(std::chrono::milliseconds delay, Callback callback) override
    {
        return inner.callAfter(delay, std::move(callback));
    }
    std::unique_ptr<quorval::ClockTimer> callEvery(std::chrono::milliseconds interval, Callback callback) override
    {
        return inner.callEvery(interval, std::move(callback));
    }
};

class NoticesFixture : public BackendProviderFixture {
protected:
    std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>();

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        quorval::NoticeBellShared::resetForTesting(clock);
        quorval::NoticePopupStore::setStoreLookupForTesting(nullptr);
        quorval::NoticePopupStore::clearMemoryForTesting();
        quorval::NoticeTime::setSystemUses24HourForTesting(true);
    }

    void TearDown() override
    {
        quorval::NoticeBellShared::resetForTesting();
        quorval::NoticePopupStore::setStoreLookupForTesting(nullptr);
        quorval::NoticePopupStore::clearMemoryForTesting();
        quorval::NoticeTime::setSystemUses24HourForTesting(std::nullopt);
        BackendProviderFixture::TearDown();
    }

    std::unique_ptr<ApiProvider> signedInProvider(const char* email = fakes::FakeCatalogue::kDemoEmail)
    {
        signInAccount(email);
        (*service().currentUserMap())["role"] = catalogue.accountByEmail(email)->role;
        return std::make_unique<ApiProvider>(service());
    }

    int requests(const char* method, const QString& path) const { return backend.requestCount(method, path); }

    // Waits until `count` requests of the kind have arrived.
    bool requestsReach(const char* method, const QString& path, int count)
    {
        return testing_support::waitUntil([&] { return requests(method, path) >= count; });
    }
};

} // namespace notices_testing
