// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include <QString>

#include <exception>

namespace core {

// Base of every failure the platform raises. The message is meant for people and is
// kept as QString; what() gives it in UTF-8 for code that only knows std::exception.
class VEN111_CORE_EXPORT Error : public std::exception
{
public:
    explicit Error(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace core
