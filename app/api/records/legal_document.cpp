/*
 * Converts a legal document between its JSON map and the record, picks the current document out of
 * an answer, and filters lists down to documents that carry both texts. The filter returns the
 * maps themselves, unconverted, so its result still has to go through fromJson to become records.
 */
#include "api/records/legal_document.h"

#include "api/records/app_exception.h"

#include <QString>

namespace quorval {

namespace {

// The type test must precede get_ref, which throws for a value that is not a string. Trimming is
// done on the decoded text, so a value of blanks alone counts as no text.
bool hasText(const Json& document, const char* key)
{
    const Json* value = read::field(document, key);
    if (!value || !value->is_string())
        return false;
    const auto& text = value->get_ref<const std::string&>();
    return !QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty();
}

} // namespace

// A key read here must also be named in the unlisted() call, or it would be carried a second time
// in otherKeys.
LegalDocument LegalDocument::fromJson(const Json& map)
{
    read::object(map, "a legal document");
    const Json* id = read::field(map, "id");
    return LegalDocument {
        .id = id ? std::optional<Json>(*id) : std::nullopt,
        .hash = read::string(map, "hash"),
        .userAgreement = read::string(map, "user_agreement"),
        .privacyPolicy = read::string(map, "privacy_policy"),
        .createdAt = read::utcDateFromText(map, "created_at"),
        .updatedAt = read::utcDateFromText(map, "updated_at"),
        .otherKeys
        = read::unlisted(map, {"id", "hash", "user_agreement", "privacy_policy", "created_at", "updated_at"}),
    };
}

Json LegalDocument::toJson() const
{
    Json map = Json::object();
    map["id"] = id ? *id : Json(nullptr);
    map["hash"] = hash;
    map["user_agreement"] = userAgreement;
    map["privacy_policy"] = privacyPolicy;
    map["created_at"] = write::date(createdAt);
    map["updated_at"] = write::date(updatedAt);
    write::unlisted(map, otherKeys);
    return map;
}

LegalDocument unwrapLegalDocument(const Json& data)
{
    // "legal" takes precedence: when it is present, "legals" is not looked at, even if "legal"
    // then fails to read.
    read::object(data, "the legal answer");
    if (const Json* legal = read::field(data, "legal"))
        return LegalDocument::fromJson(read::object(*legal, "\"legal\""));
    const auto legals = read::list(data, "legals");
    if (!legals.empty())
        return LegalDocument::fromJson(read::object(legals.front(), "\"legals\""));
    throw AppException("No legal document found");
}

std::vector<Json> filterLegalDocuments(const Json& value)
{
    std::vector<Json> documents;
    if (!value.is_array())
        return documents;
    for (const Json& element : value)
        if (element.is_object() && hasText(element, "user_agreement") && hasText(element, "privacy_policy"))
            documents.push_back(element);
    return documents;
}

} // namespace quorval
