// SPDX-License-Identifier: MIT
#include "error.h"

namespace core {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

} // namespace core
