#pragma once

#include "api/api_client.h"
#include "api/records/bonus.h"
#include "api/records/legal_document.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace quorval {

// Public data, never sent with the token even when one is held.
class PublicApi {
public:
    explicit PublicApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // GET /public/legal: the "legal" map, else the first of "legals".
    QCoro::Task<ApiResponse<LegalDocument>> getLegalDocuments() const;
    // POST /public/bonus: a bare list (a map gives none).
    QCoro::Task<ApiResponse<std::vector<Bonus>>> getPublicBonuses() const;
    // GET /public/rule: the "rule" map, else the first of "rules".
    QCoro::Task<ApiResponse<Json>> getRules() const;

private:
    ApiClient& client_;
};

} // namespace quorval
