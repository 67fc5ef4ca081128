/*
 * Fetches notices, changes their read marks and publishes new ones, handing each answer back as a
 * JSON map rather than a typed record.
 */
#include "api/requests/notice_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<Json>> NoticeApi::getNotices() const
{
    return sendOperation<Json>(client_, Operation::noticeGetNotices, &convert::map);
}

QCoro::Task<ApiResponse<Json>> NoticeApi::getUnreadCount() const
{
    return sendOperation<Json>(client_, Operation::noticeGetUnreadCount, &convert::map);
}

QCoro::Task<ApiResponse<Json>> NoticeApi::markAllRead() const
{
    return sendOperation<Json>(client_, Operation::noticeMarkAllRead, &convert::map, Json::object());
}

QCoro::Task<ApiResponse<Json>> NoticeApi::markRead(std::string noticeId) const
{
    // One segment for the one {id} in the path; operationPath throws std::logic_error for any
    // other count.
    return sendOperation<Json>(
        client_, Operation::noticeMarkRead, &convert::map, Json::object(), {std::move(noticeId)});
}

QCoro::Task<ApiResponse<Json>> NoticeApi::publish(std::string title, std::string content) const
{
    // Both keys are in the table's target, so publishing the same title and content again joins
    // the request on its way, while changed text goes out separately.
    Json body = Json::object();
    body["title"] = std::move(title);
    body["content"] = std::move(content);
    return sendOperation<Json>(client_, Operation::noticePublish, &convert::map, std::move(body));
}

} // namespace quorval
