// SPDX-License-Identifier: MIT
#include "wording.h"

namespace report {

namespace {

Wording::Language g_language = Wording::Language::Portuguese;

} // namespace

Wording::Language Wording::language()
{
    return g_language;
}

void Wording::setLanguage(Language language)
{
    g_language = language;
}

QString Wording::page(int page)
{
    const QString word = g_language == Language::English ? QStringLiteral("Page") : QStringLiteral("Página");
    return word + QLatin1Char(' ') + QString::number(page);
}

QString Wording::pageOfCount(int page, int count)
{
    const QString of = g_language == Language::English ? QStringLiteral(" of ") : QStringLiteral(" de ");
    return Wording::page(page) + of + Wording::count(count);
}

QString Wording::pagesLaidOut(int pages)
{
    const bool one = pages == 1;
    QString text;
    switch (g_language) {
    case Language::Portuguese:
        text = one ? QStringLiteral("%1 página montada") : QStringLiteral("%1 páginas montadas");
        break;
    case Language::Spanish:
        text = one ? QStringLiteral("%1 página compuesta") : QStringLiteral("%1 páginas compuestas");
        break;
    case Language::English:
        text = one ? QStringLiteral("%1 page laid out") : QStringLiteral("%1 pages laid out");
        break;
    }
    return text.arg(pages);
}

QString Wording::count(int count)
{
    return count < 0 ? QStringLiteral("\u2026") : QString::number(count);
}

QString Wording::printerNotAvailable(const QString &printer)
{
    switch (g_language) {
    case Language::Portuguese:
        return printer.isEmpty()
                   ? QStringLiteral(
                         "Nenhuma impressora padrão está disponível. Instale ou ligue uma impressora "
                         "e imprima novamente.")
                   : QStringLiteral(
                         "A impressora \"%1\" não está disponível. Verifique se ela está ligada ou "
                         "escolha outra e imprima novamente.")
                         .arg(printer);
    case Language::Spanish:
        return printer.isEmpty()
                   ? QStringLiteral(
                         "No hay ninguna impresora predeterminada disponible. Instale o encienda una "
                         "impresora e imprima de nuevo.")
                   : QStringLiteral("La impresora \"%1\" no está disponible. Verifique que esté encendida o "
                                    "elija otra e imprima de nuevo.")
                         .arg(printer);
    case Language::English:
        break;
    }
    return printer.isEmpty()
               ? QStringLiteral("No default printer is available. Install or switch on a printer "
                                "and print again.")
               : QStringLiteral("The printer \"%1\" is not available. Check that it is switched on "
                                "or choose another and print again.")
                     .arg(printer);
}

QString Wording::printingFailed(const QString &document)
{
    switch (g_language) {
    case Language::Portuguese:
        return QStringLiteral("A impressão de \"%1\" falhou. Verifique a impressora e imprima novamente.")
            .arg(document);
    case Language::Spanish:
        return QStringLiteral("La impresión de \"%1\" falló. Verifique la impresora e imprima de nuevo.")
            .arg(document);
    case Language::English:
        break;
    }
    return QStringLiteral("Printing \"%1\" failed. Check the printer and print again.").arg(document);
}

QString Wording::pagesNotKept(const QString &folder, const QString &reason)
{
    switch (g_language) {
    case Language::Portuguese:
        return QStringLiteral("Não foi possível guardar as páginas do relatório na pasta temporária '%1' "
                              "(%2). Libere espaço nela e emita o relatório novamente.")
            .arg(folder, reason);
    case Language::Spanish:
        return QStringLiteral("No fue posible guardar las páginas del informe en la carpeta temporal '%1' "
                              "(%2). Libere espacio en ella y emita el informe de nuevo.")
            .arg(folder, reason);
    case Language::English:
        break;
    }
    return QStringLiteral("The report's pages could not be kept in the temporary folder '%1' (%2). "
                          "Free some space there and run the report again.")
        .arg(folder, reason);
}

QString Wording::pageReadBackDamaged()
{
    switch (g_language) {
    case Language::Portuguese:
        return QStringLiteral("Uma página do relatório lida de volta da pasta temporária está danificada. "
                              "Emita o relatório novamente.");
    case Language::Spanish:
        return QStringLiteral("Una página del informe leída de vuelta de la carpeta temporal está dañada. "
                              "Emita el informe de nuevo.");
    case Language::English:
        break;
    }
    return QStringLiteral("A page of the report read back from the temporary folder is damaged. Run the "
                          "report again.");
}

} // namespace report
