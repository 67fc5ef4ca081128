#pragma once

#include "api/api_client.h"
#include "api/records/account_requests.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace quorval {

// Sign-in, registration, password reset and account deletion. None of them
// sends the token. The device fields of every body come from the
// device-identity map given ("name", "serial", "system"); a missing entry,
// or no map at all (null), gives empty text.
class AuthApi {
public:
    explicit AuthApi(ApiClient& client = ApiClient::instance())
        : client_(client)
    {
    }

    // POST /auth/login with the one identifier given.
    QCoro::Task<ApiResponse<AuthResult>> login(const Json& deviceIdentity, std::string password,
        std::optional<std::string> email, std::optional<std::string> username = std::nullopt) const;

    // POST /auth/register in one attempt; each optional value is sent only
    // when given. Called registerAccount: "register" is a C++ keyword.
    QCoro::Task<ApiResponse<AuthResult>> registerAccount(const Json& deviceIdentity, std::optional<std::string> email,
        std::optional<std::string> password, std::optional<std::string> username = std::nullopt,
        std::optional<std::string> code = std::nullopt, std::optional<std::string> referrer = std::nullopt) const;

    // POST /auth/register with the device fields only: the silent guest
    // account.
    QCoro::Task<ApiResponse<AuthResult>> registerGuest(const Json& deviceIdentity) const;

    // POST /auth/reset without a code: asks for one to be mailed.
    QCoro::Task<ApiResponse<Json>> requestVerificationCode(
        const Json& deviceIdentity, std::string email, std::string password) const;

    // POST /auth/reset with the mailed code.
    QCoro::Task<ApiResponse<Json>> resetPassword(
        const Json& deviceIdentity, std::string email, std::string password, std::string code) const;

    // POST /auth/delete without a code, naming the account by the e-mail
    // address or by the user name.
    QCoro::Task<ApiResponse<Json>> requestAccountDeletion(const Json& deviceIdentity, std::string password,
        std::optional<std::string> email, std::optional<std::string> username = std::nullopt) const;

    // POST /auth/delete with the mailed code: the second step of deleting an
    // e-mail account.
    QCoro::Task<ApiResponse<Json>> confirmAccountDeletion(
        const Json& deviceIdentity, std::string email, std::string password, std::string code) const;

private:
    ApiClient& client_;
};

} // namespace quorval
