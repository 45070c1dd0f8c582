// SPDX-License-Identifier: MIT
// Fuzz target: any text through the Oracle front's translation for PostgreSQL (the dialect's
// rewrites and its renderer; no server is needed). A text either translates or is refused with
// an Oracle-coded db::DatabaseError other than ORA-00600; anything else (a crash, a sanitizer
// report, another exception, an internal error) is a fault.
#include "front/statementtranslator.h"
#include "postgres/pgdialect.h"

#include "db/databaseerror.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        server::translate(sql, server::postgres::PostgresDialect::instance());
    } catch (const db::DatabaseError &error) {
        if (!error.message().startsWith(QLatin1String("ORA-")) || error.code() == 600)
            std::abort(); // every refusal carries Oracle's own code
    }
    return 0;
}
