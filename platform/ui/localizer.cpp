// SPDX-License-Identifier: MIT
#include "localizer.h"

#include <QFile>
#include <QStringDecoder>

namespace ui {

namespace {

Localizer *g_active = nullptr;

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes); // files written on the desktop platform's code page
    return text;
}

} // namespace

Localizer::Localizer(QObject *parent) : QObject(parent) {}

Localizer::~Localizer()
{
    if (g_active == this)
        g_active = nullptr;
}

bool Localizer::loadFromFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QList<Language> languages;
    const QStringList lines = decode(in.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            languages.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || languages.isEmpty())
            continue; // not a text line, or a text outside any language
        languages.last().texts.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    m_languages = std::move(languages);
    setLanguageIndex(m_index);
    return true;
}

QStringList Localizer::languages() const
{
    QStringList names;
    for (const Language &language : m_languages)
        names << language.name;
    return names;
}

void Localizer::setLanguageIndex(int index)
{
    const int last = int(m_languages.size()) - 1;
    m_index = index > last ? last : index;
    if (m_index < 0)
        m_index = 0;
}

void Localizer::setActive(bool active)
{
    if (active)
        g_active = this;
    else if (g_active == this)
        g_active = nullptr;
}

bool Localizer::isActive() const
{
    return g_active == this;
}

QString Localizer::text(const QString &id) const
{
    if (m_index < 0 || m_index >= m_languages.size())
        return {};
    return m_languages[m_index].texts.value(id);
}

QString Localizer::controlText(const QString &id, const QString &builtIn)
{
    if (!g_active)
        return builtIn;
    const QString translated = g_active->text(id);
    return translated.isEmpty() ? builtIn : translated;
}

} // namespace ui
