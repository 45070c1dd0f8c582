// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace host {

// A text of the host in the module's language: 1 Portuguese, 2 Spanish, 3 English (any other
// number reads as 1).
inline QString inLanguage(int language, const QString &portuguese, const QString &spanish,
                          const QString &english)
{
    return language == 2 ? spanish : language == 3 ? english : portuguese;
}

} // namespace host
