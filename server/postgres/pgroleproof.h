// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace server::postgres {

// The client's half of the role password's proof on PostgreSQL, the exchange of SCRAM-SHA-256
// (RFC 5802, RFC 7677) run over SQL functions: the server keeps only the salt, the iteration
// count and the stored key, and a session proves that it knows the password by a keyed hash
// over a message the server made for it alone (see pgroles.h). Neither the password nor
// anything that opens the role again ever travels.

// Iterations of PBKDF2 for a newly stored password (SCRAM's own default).
inline constexpr int roleIterations = 4096;

// The stored key of a password: SHA-256 of the client key HMAC(PBKDF2(password, salt,
// iterations), "Client Key"), 32 bytes.
QByteArray roleStoredKey(const QString &password, const QByteArray &salt, int iterations);

// The proof for `message`: the client key XOR HMAC(stored key, message), 32 bytes. The server
// recovers the client key from it and checks it against the stored key.
QByteArray roleProof(const QString &password, const QByteArray &salt, int iterations,
                     const QByteArray &message);

} // namespace server::postgres
