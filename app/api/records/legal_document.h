#pragma once

// The current terms of use and privacy policy (GET /public/legal).

#include "api/records/json_read.h"

#include <optional>
#include <string>
#include <vector>

namespace quorval {

struct LegalDocument {
    // Whatever the backend sends; written back as it came (null when none).
    std::optional<Json> id;
    std::string hash;
    std::string userAgreement;
    std::string privacyPolicy;
    DateTime createdAt;
    DateTime updatedAt;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static LegalDocument fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const LegalDocument&) const = default;
};

// The converter of GET /public/legal: the data's "legal" map, else the first
// of a non-empty "legals" list. Throws AppException "No legal document
// found" when the answer holds neither.
LegalDocument unwrapLegalDocument(const Json& data);

// The complete documents of a stored or fetched list, in order: maps whose
// "user_agreement" and "privacy_policy" are both non-empty strings after
// trimming. Anything but a list gives none.
std::vector<Json> filterLegalDocuments(const Json& value);

} // namespace quorval
