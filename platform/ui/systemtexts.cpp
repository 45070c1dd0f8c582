// SPDX-License-Identifier: MIT
#include "systemtexts.h"

#include <QCoreApplication>

#include <cstring>

namespace ui {

namespace {

struct SystemText
{
    const char *context;
    const char *english;
    const char16_t *portuguese;
    const char16_t *spanish;
};

// The failures the platform words itself; any other comes from the system library as it is.
constexpr SystemText systemTexts[] = {
    {"QIODevice", "No such file or directory", u"arquivo ou pasta inexistente",
     u"no existe el archivo o la carpeta"},
    {"QIODevice", "Permission denied", u"permissão negada", u"permiso denegado"},
    {"QIODevice", "No space left on device", u"não há espaço livre no disco",
     u"no queda espacio en el disco"},
    {"QIODevice", "Too many open files", u"arquivos abertos demais", u"demasiados archivos abiertos"},
};

} // namespace

SystemTexts::SystemTexts(QObject *parent) : QTranslator(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::installTranslator(this);
}

SystemTexts::~SystemTexts()
{
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(this);
}

QString SystemTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText || m_language == 3)
        return QString();
    for (const SystemText &text : systemTexts) {
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.english, sourceText) == 0)
            return QString::fromUtf16(m_language == 2 ? text.spanish : text.portuguese);
    }
    return QString();
}

} // namespace ui
