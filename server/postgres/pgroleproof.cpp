// SPDX-License-Identifier: MIT
#include "pgroleproof.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace server::postgres {
namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray exclusiveOr(QByteArray a, const QByteArray &b)
{
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = char(a[i] ^ b[i]);
    return a;
}

// PBKDF2-HMAC-SHA256 with one block of output (32 bytes), as SCRAM-SHA-256 uses it.
QByteArray saltedPassword(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray key = password.toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(salt);
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        out = exclusiveOr(out, u);
    }
    return out;
}

QByteArray clientKey(const QString &password, const QByteArray &salt, int iterations)
{
    return hmac(saltedPassword(password, salt, iterations), QByteArrayLiteral("Client Key"));
}

} // namespace

QByteArray roleStoredKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QCryptographicHash::hash(clientKey(password, salt, iterations), QCryptographicHash::Sha256);
}

QByteArray roleProof(const QString &password, const QByteArray &salt, int iterations,
                     const QByteArray &message)
{
    const QByteArray key = clientKey(password, salt, iterations);
    const QByteArray stored = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    return exclusiveOr(key, hmac(stored, message));
}

} // namespace server::postgres
