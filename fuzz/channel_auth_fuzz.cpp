// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Any answer of the channel-authorisation endpoint (content type on the first
// line, then the body) through the decoder, the JSON reader and ChannelAuth.
#include "fuzz_input.h"
#include "realtime/channel_auth.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SplitInput input = splitAtFirstNewline(data, size);
    ChannelAuthHttpResponse response;
    response.completed = true;
    response.status = 200;
    response.contentType = input.head;
    response.body = input.rest;
    const auto outcome = interpretChannelAuthResponse(response);
    if (const auto* failure = std::get_if<ChannelAuthFailure>(&outcome)) {
        if (failure->reason.isEmpty())
            __builtin_trap();
    }
    return 0;
}
