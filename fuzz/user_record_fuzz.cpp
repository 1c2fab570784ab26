// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The answers of POST /api/login and GET /api/user as the sign-in reads them:
// a content type (first line) and a body, decoded, parsed, the token looked
// up, the user object re-encoded for the store and read into a User.
#include "fuzz_input.h"
#include "json_value_check.h"
#include "signin/api_response.h"
#include "signin/user.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SplitInput input = splitAtFirstNewline(data, size);
    ApiResponse response;
    response.status = 200;
    response.contentTypeHeader = input.head;
    response.bodyData = input.rest;

    QString error;
    const std::optional<Json> value = response.bodyJson(&error);
    if (!value) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    checkRoundTrip(*value);
    // The login answer: "token" must be text to be stored.
    if (value->is_object()) {
        const auto token = value->find("token");
        if (token != value->end() && token->is_string())
            (void)QString::fromStdString(token->get_ref<const std::string&>());
    }
    // The user answer: stored as compact JSON, then read as a User.
    (void)compactJson(*value);
    const Result<User> user = User::read(*value);
    if (!user) {
        if (user.error().isEmpty())
            __builtin_trap();
        return 0;
    }
    const Result<User> again = User::read(user->toJson());
    if (!again || !(*again == *user))
        __builtin_trap();
    return 0;
}
