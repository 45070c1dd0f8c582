// SPDX-License-Identifier: MIT
#include "PreviewWords.h"

#include "ui/messagedialog.h"

namespace PreviewWords {

namespace {

struct Words
{
    const char16_t *portuguese;
    const char16_t *spanish;
    const char16_t *english;
};

const Words &words(Text text)
{
    static constexpr Words table[] = {
        {u"Localizar", u"Buscar", u"Find"},
        {u"Localizar um texto em todas as páginas (Ctrl+F)", u"Buscar un texto en todas las páginas (Ctrl+F)",
         u"Find a text on every page (Ctrl+F)"},
        {u"Estrutura", u"Estructura", u"Outline"},
        {u"Mostrar ou ocultar a estrutura do relatório (F7)",
         u"Mostrar u ocultar la estructura del informe (F7)", u"Show or hide the report's outline (F7)"},
        {u"Estrutura do relatório", u"Estructura del informe", u"Report outline"},
        {u"Pág.", u"Pág.", u"Page"},
        {u"Localizar:", u"Buscar:", u"Find:"},
        {u"Anterior (Shift+F3)", u"Anterior (Shift+F3)", u"Previous (Shift+F3)"},
        {u"Próximo (F3)", u"Siguiente (F3)", u"Next (F3)"},
        {u"Diferenciar maiúsculas", u"Distinguir mayúsculas", u"Match case"},
        {u"Palavra inteira", u"Palabra completa", u"Whole word"},
        {u"Fechar a busca (Esc)", u"Cerrar la búsqueda (Esc)", u"Close find (Esc)"},
        {u"Não encontrado", u"No encontrado", u"Not found"},
        {u"Procurando…", u"Buscando…", u"Searching…"},
        {u"Fim do relatório: continuou do início", u"Fin del informe: continuó desde el inicio",
         u"End of the report: continued from the start"},
        {u"Início do relatório: continuou do fim", u"Inicio del informe: continuó desde el final",
         u"Start of the report: continued from the end"},
    };
    return table[int(text)];
}

} // namespace

QString text(Text which)
{
    const Words &w = words(which);
    switch (ui::MessageDialog::language()) {
    case 2:
        return QString::fromUtf16(w.spanish);
    case 3:
        return QString::fromUtf16(w.english);
    default:
        return QString::fromUtf16(w.portuguese);
    }
}

QStringList all(Text which)
{
    const Words &w = words(which);
    return {QString::fromUtf16(w.portuguese), QString::fromUtf16(w.spanish), QString::fromUtf16(w.english)};
}

QString hitOfCount(int hit, int count, int page, bool more)
{
    const bool english = ui::MessageDialog::language() == 3;
    QString out = (english ? QStringLiteral("%1 of %2") : QStringLiteral("%1 de %2")).arg(hit).arg(count);
    if (more)
        out += QStringLiteral("+");
    if (page > 0)
        out += (english ? QStringLiteral(" · page %1") : QStringLiteral(" · página %1")).arg(page);
    return out;
}

} // namespace PreviewWords
