/*
 * Builds the body of each account operation and passes it to sendOperation with the operation's
 * identifier and a converter for the answer. Login and registration answers become an AuthResult,
 * while reset and deletion answers stay JSON maps. No method here is a coroutine: the body is
 * filled and turned into JSON during the call itself, so the identity map is read then, not when
 * the returned task is awaited.
 */
#include "api/requests/auth_api.h"

#include "api/requests/operation_request.h"

namespace quorval {

QCoro::Task<ApiResponse<AuthResult>> AuthApi::login(const Json& deviceIdentity, std::string password,
    std::optional<std::string> email, std::optional<std::string> username) const
{
    // Both identifiers go into the body as given; choosing the one to sign in with is up to the
    // caller.
    const LoginRequest body {
        .email = std::move(email),
        .username = std::move(username),
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
    };
    return sendOperation<AuthResult>(client_, Operation::authLogin, &convert::record<AuthResult>, body.toJson());
}

QCoro::Task<ApiResponse<AuthResult>> AuthApi::registerAccount(const Json& deviceIdentity,
    std::optional<std::string> email, std::optional<std::string> password, std::optional<std::string> username,
    std::optional<std::string> code, std::optional<std::string> referrer) const
{
    // Values not given stay std::nullopt and do not become empty texts, which lets the body leave
    // them out.
    const RegisterRequest body {
        .email = std::move(email),
        .username = std::move(username),
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::move(code),
        .referrer = std::move(referrer),
    };
    return sendOperation<AuthResult>(client_, Operation::authRegister, &convert::record<AuthResult>, body.toJson());
}

QCoro::Task<ApiResponse<AuthResult>> AuthApi::registerGuest(const Json& deviceIdentity) const
{
    // The body type of registerAccount with every optional value absent, sent under an operation
    // of its own.
    const RegisterRequest body {
        .email = std::nullopt,
        .username = std::nullopt,
        .password = std::nullopt,
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::nullopt,
        .referrer = std::nullopt,
    };
    return sendOperation<AuthResult>(
        client_, Operation::authRegisterGuest, &convert::record<AuthResult>, body.toJson());
}

QCoro::Task<ApiResponse<Json>> AuthApi::requestVerificationCode(
    const Json& deviceIdentity, std::string email, std::string password) const
{
    // The password goes along in this first step and again in resetPassword. Nothing is kept
    // between the two calls, so the caller must hold the e-mail address and password until the
    // code is there.
    const PasswordResetRequest body {
        .email = std::move(email),
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::nullopt,
    };
    return sendOperation<Json>(client_, Operation::authRequestVerificationCode, &convert::map, body.toJson());
}

QCoro::Task<ApiResponse<Json>> AuthApi::resetPassword(
    const Json& deviceIdentity, std::string email, std::string password, std::string code) const
{
    const PasswordResetRequest body {
        .email = std::move(email),
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::move(code),
    };
    return sendOperation<Json>(client_, Operation::authResetPassword, &convert::map, body.toJson());
}

QCoro::Task<ApiResponse<Json>> AuthApi::requestAccountDeletion(const Json& deviceIdentity, std::string password,
    std::optional<std::string> email, std::optional<std::string> username) const
{
    // The absent code is what sets this body apart from the one confirmAccountDeletion sends.
    const DeleteAccountRequest body {
        .email = std::move(email),
        .username = std::move(username),
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::nullopt,
    };
    return sendOperation<Json>(client_, Operation::authRequestAccountDeletion, &convert::map, body.toJson());
}

QCoro::Task<ApiResponse<Json>> AuthApi::confirmAccountDeletion(
    const Json& deviceIdentity, std::string email, std::string password, std::string code) const
{
    // The user name is fixed to none because this step names the account by its e-mail address.
    const DeleteAccountRequest body {
        .email = std::move(email),
        .username = std::nullopt,
        .password = std::move(password),
        .device = DeviceFields::fromIdentity(deviceIdentity),
        .code = std::move(code),
    };
    return sendOperation<Json>(client_, Operation::authConfirmAccountDeletion, &convert::map, body.toJson());
}

} // namespace quorval
