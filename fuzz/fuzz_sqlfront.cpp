// SPDX-License-Identifier: MIT
// Fuzz target: any text through the Oracle front's tokenizer and translator. A text either
// translates or is refused with an Oracle-coded db::DatabaseError other than ORA-00600;
// anything else (a crash, a sanitizer report, another exception, an internal error) is a fault.
#include "front/lexer.h"
#include "front/statementtranslator.h"
#include "sqlite/embeddeddialect.h"

#include "db/databaseerror.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        server::tokenize(sql);
        server::translate(sql, server::EmbeddedDialect::instance());
    } catch (const db::DatabaseError &error) {
        if (!error.message().startsWith(QLatin1String("ORA-")) || error.code() == 600)
            std::abort(); // every refusal carries Oracle's own code, never an internal error
    }
    return 0;
}
