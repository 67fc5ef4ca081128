/*
 * Reads a notice from its map and makes read copies of it. An unreadable creation date falls back
 * to the epoch, while the update date stays optional.
 */
#include "api/records/notice.h"

namespace quorval {

Notice Notice::fromJson(const Json& map)
{
    read::object(map, "a notice");
    const Json* isRead = read::field(map, "is_read");
    return Notice {
        .id = read::text(map, "id"),
        .title = read::text(map, "title"),
        .content = read::text(map, "content"),
        .status = read::text(map, "status", "published"),
        .createdAt = read::optPlainDateFromText(map, "created_at").value_or(DateTime::epoch()),
        .updatedAt = read::optPlainDateFromText(map, "updated_at"),
        // Only a JSON true counts: "true" or 1 leave the notice unread.
        .isRead = isRead && isRead->is_boolean() && isRead->get<bool>(),
    };
}

// Returns a changed copy, so the caller must store the result; this notice keeps its own flag.
Notice Notice::asRead() const
{
    Notice copy = *this;
    copy.isRead = true;
    return copy;
}

} // namespace quorval
