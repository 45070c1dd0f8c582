// SPDX-License-Identifier: MIT
#include "systemreason.h"

namespace core {

namespace {

struct Reason
{
    const char *english; // as the C library's strerror() and Qt word it
    const char16_t *portuguese;
};

constexpr Reason reasons[] = {
    {"No such file or directory", u"arquivo ou pasta inexistente"},
    {"Permission denied", u"permissão negada"},
    {"Operation not permitted", u"operação não permitida"},
    {"No space left on device", u"não há espaço livre no disco"},
    {"Disk quota exceeded", u"a cota de disco do usuário se esgotou"},
    {"Read-only file system", u"o disco só permite leitura"},
    {"File name too long", u"nome de arquivo longo demais"},
    {"Is a directory", u"é uma pasta"},
    {"Not a directory", u"uma parte do caminho não é uma pasta"},
    {"File exists", u"o arquivo já existe"},
    {"File too large", u"arquivo grande demais"},
    {"Input/output error", u"erro de leitura ou gravação no disco"},
    {"Device or resource busy", u"o arquivo está em uso"},
    {"Text file busy", u"o arquivo está em uso"},
    {"Too many open files", u"arquivos abertos demais"},
    {"Invalid cross-device link", u"os arquivos estão em discos diferentes"},
    {"Unknown error", u"erro desconhecido"},
};

} // namespace

QString systemReason(const QString &systemText)
{
    for (const Reason &r : reasons)
        if (systemText == QLatin1String(r.english))
            return QString::fromUtf16(r.portuguese);
    return systemText;
}

} // namespace core
