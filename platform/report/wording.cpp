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

QString Wording::count(int count)
{
    return count < 0 ? QStringLiteral("\u2026") : QString::number(count);
}

} // namespace report
