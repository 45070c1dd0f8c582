// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as the finished PDF that bookmarks are added to. The file is read by
// its cross-reference tables or, failing that, whole with qpdf; either way the bookmarks of
// its pages are appended after the bytes given, or core::Error says why not and the bytes
// stay as they were. Nothing else may come out.
#include "report/pagelist.h"
#include "report/pdfoutline.h"

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Two pages: a team on the first with an agent on each page, and a summary.
const report::PageList &pages()
{
    static const auto made = [] {
        auto list = std::make_unique<report::PageList>();
        list->appendPage();
        list->appendPage();
        const int team = list->outline().add(QStringLiteral("Equipe Norte"), -1, 0, 10);
        list->outline().add(QStringLiteral("Agente São João"), team, 0, 12);
        list->outline().add(QStringLiteral("Agente (2)"), team, 1, 20);
        list->outline().add(QStringLiteral("Total Geral"), -1, 1, 80);
        list->setComplete();
        return list;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray original(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray document = original;
    try {
        report::PdfOutline::append(document, pages());
    } catch (const core::Error &) {
        if (document != original)
            std::abort(); // a refused file is left as it was
        return 0;
    }
    // Bookmarks on pages the file has (none when it has no page of theirs), after its bytes.
    if (document != original && (!document.startsWith(original) || !document.endsWith("%%EOF\n")))
        std::abort();
    return 0;
}
