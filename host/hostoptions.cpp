// SPDX-License-Identifier: MIT
#include "hostoptions.h"

#include "core/error.h"
#include "core/floatformat.h"
#include "front/rolepassword.h"

#include <QFile>

namespace host {

namespace {

// The value following `name`; `error` says when it is missing.
QString takeValue(const QStringList &arguments, qsizetype &i, QString &error)
{
    if (i + 1 >= arguments.size()) {
        error = QStringLiteral("A opção %1 precisa de um valor.").arg(arguments[i]);
        return {};
    }
    return arguments[++i];
}

bool readInt(const QString &text, int &out, int minimum)
{
    return core::tryStrToInt(text, out) && out >= minimum;
}

QDate readDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString hostUsage()
{
    return QStringLiteral(
        "Uso:\n"
        "  erp-host --db ARQUIVO --user NOME [--language 1|2|3] [--company N]\n"
        "           [--role-password-file ARQUIVO] [--module BIBLIOTECA] --gui\n"
        "  erp-host --db ARQUIVO --user NOME ... --batch ven111 --empresa N [--equipes 10,20]\n"
        "           [--agente N] --de DD/MM/AAAA --ate DD/MM/AAAA --pdf ARQUIVO\n"
        "A senha do papel KAVRA_USER vem de --role-password-file ou da variável de ambiente\n"
        "ERP_ROLE_PASSWORD, nunca da linha de comando.\n");
}

HostOptionsResult parseHostOptions(const QStringList &arguments)
{
    HostOptionsResult result;
    HostOptions &o = result.options;
    QString &error = result.error;
    bool gui = false;
    bool batch = false;
    bool haveEmpresa = false;

    for (qsizetype i = 0; i < arguments.size() && error.isEmpty(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            result.help = true;
            return result;
        } else if (a == QLatin1String("--db")) {
            o.databaseFile = takeValue(arguments, i, error);
        } else if (a == QLatin1String("--user")) {
            o.user = takeValue(arguments, i, error);
        } else if (a == QLatin1String("--language")) {
            const QString v = takeValue(arguments, i, error);
            if (error.isEmpty() && (!readInt(v, o.language, 1) || o.language > 3))
                error = QStringLiteral("--language aceita 1 (português), 2 (espanhol) ou 3 (inglês).");
        } else if (a == QLatin1String("--company")) {
            const QString v = takeValue(arguments, i, error);
            if (error.isEmpty() && !readInt(v, o.company, 1))
                error = QStringLiteral("--company precisa do código de uma empresa.");
        } else if (a == QLatin1String("--role-password-file")) {
            o.rolePasswordFile = takeValue(arguments, i, error);
        } else if (a == QLatin1String("--role-password")) {
            error = QStringLiteral("A senha do papel não pode ir na linha de comando: use "
                                   "--role-password-file ou ERP_ROLE_PASSWORD.");
        } else if (a == QLatin1String("--module")) {
            o.modulePath = takeValue(arguments, i, error);
        } else if (a == QLatin1String("--gui")) {
            gui = true;
        } else if (a == QLatin1String("--batch")) {
            batch = true;
            o.report = takeValue(arguments, i, error);
        } else if (a == QLatin1String("--empresa")) {
            haveEmpresa = true;
            const QString v = takeValue(arguments, i, error);
            if (error.isEmpty() && !readInt(v, o.empresa, 1))
                error = QStringLiteral("--empresa precisa do código de uma empresa.");
        } else if (a == QLatin1String("--equipes")) {
            const QString v = takeValue(arguments, i, error);
            for (const QString &team : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!team.trimmed().isEmpty())
                    o.equipes << team.trimmed();
        } else if (a == QLatin1String("--agente")) {
            const QString v = takeValue(arguments, i, error);
            if (error.isEmpty() && !readInt(v, o.agente, 0))
                error = QStringLiteral("--agente precisa do código de um agente (0 para todos).");
        } else if (a == QLatin1String("--de") || a == QLatin1String("--ate")) {
            const QString v = takeValue(arguments, i, error);
            const QDate date = readDate(v);
            if (error.isEmpty() && !date.isValid())
                error = QStringLiteral("%1 precisa de uma data DD/MM/AAAA válida, não \"%2\".").arg(a, v);
            (a == QLatin1String("--de") ? o.de : o.ate) = date;
        } else if (a == QLatin1String("--pdf")) {
            o.pdf = takeValue(arguments, i, error);
        } else {
            error = QStringLiteral("Opção desconhecida: %1").arg(a);
        }
    }
    if (!error.isEmpty())
        return result;

    if (o.databaseFile.isEmpty())
        error = QStringLiteral("Informe o banco de dados com --db ARQUIVO.");
    else if (o.user.trimmed().isEmpty())
        error = QStringLiteral("Informe o usuário com --user NOME.");
    else if (gui == batch)
        error = QStringLiteral("Informe --gui ou --batch ven111 (um dos dois).");
    else if (batch && o.report.compare(QLatin1String("ven111"), Qt::CaseInsensitive) != 0)
        error = QStringLiteral("O modo batch só conhece o relatório ven111, não \"%1\".").arg(o.report);
    else if (batch && !haveEmpresa)
        error = QStringLiteral("O modo batch precisa de --empresa N.");
    else if (batch && (!o.de.isValid() || !o.ate.isValid()))
        error = QStringLiteral("O modo batch precisa de --de e --ate.");
    else if (batch && o.pdf.isEmpty())
        error = QStringLiteral("O modo batch precisa de --pdf ARQUIVO.");
    o.mode = batch ? HostOptions::Batch : HostOptions::Gui;
    return result;
}

QString rolePassword(const HostOptions &options)
{
    if (options.rolePasswordFile.isEmpty())
        return server::rolePasswordText(qEnvironmentVariable("ERP_ROLE_PASSWORD"));
    QFile file(options.rolePasswordFile);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(QStringLiteral("Não foi possível ler o arquivo da senha do papel %1: %2")
                              .arg(options.rolePasswordFile, file.errorString()));
    // Only the first line: editors add a line break at the end.
    return server::rolePasswordText(QString::fromUtf8(file.readLine()));
}

} // namespace host
