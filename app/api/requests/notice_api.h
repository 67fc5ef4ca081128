#pragma once

#include "api/api_client.h"

#include <QCoro/QCoroTask>

#include <string>

namespace quorval {

// Notices and their read marks; publishing is for administrators.
class NoticeApi {
public:
    explicit NoticeApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /notices: the map with "notices" and "unread_count".
    QCoro::Task<ApiResponse<Json>> getNotices() const;
    // GET /notices/unread-count; a shared start-up request.
    QCoro::Task<ApiResponse<Json>> getUnreadCount() const;
    // POST /notices/read-all with an empty map.
    QCoro::Task<ApiResponse<Json>> markAllRead() const;
    // POST /notices/{id}/read with an empty map.
    QCoro::Task<ApiResponse<Json>> markRead(std::string noticeId) const;
    // POST /admin/notices {"title", "content"}
    QCoro::Task<ApiResponse<Json>> publish(std::string title, std::string content) const;

private:
    ApiClient& client_;
};

} // namespace quorval
