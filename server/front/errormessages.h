// SPDX-License-Identifier: MIT
#pragma once

#include <span>

namespace server {

// The user's message for a server error of a known Oracle code, as KAVRA.PKG_ERRO.MENSAGEM_ERRO
// words it on every backend.
struct KnownError
{
    int code;
    const char *message; // UTF-8
};

std::span<const KnownError> knownErrorMessages();

// The message for `oracleCode`, or nullptr.
const char *knownErrorMessage(int oracleCode);

} // namespace server
