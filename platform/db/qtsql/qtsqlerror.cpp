// SPDX-License-Identifier: MIT
#include "qtsqlerror.h"

#include <QRegularExpression>

namespace db {

DatabaseError fromQtSqlError(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // Oracle's texts carry their code ("ORA-01722: ..."); other servers give it apart.
    static const QRegularExpression oracle(QStringLiteral(R"(ORA-(\d{5}))"));
    if (const auto m = oracle.match(text); m.hasMatch())
        return DatabaseError(m.captured(1).toInt(), text);
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return DatabaseError(numeric ? code : 0, text);
}

} // namespace db
