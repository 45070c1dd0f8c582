// SPDX-License-Identifier: MIT
#include "hostoptions.h"
#include "core/systemreason.h"
#include "hostwording.h"

#include "core/error.h"
#include "core/floatformat.h"
#include "core/relativeperiod.h"
#include "db/rolepassword.h"
#include "filepattern.h"

#include <QFile>
#include <QProcessEnvironment>

namespace host {

namespace {

bool readInt(const QString &text, int &out, int minimum)
{
    return core::tryStrToInt(text, out) && out >= minimum;
}

QDate readDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Walks the arguments; the first fault stops the walk and is kept in `error`.
class OptionReader
{
public:
    explicit OptionReader(const QStringList &arguments) : m_arguments(arguments) {}

    // Reads every option into `o`; false when the walk stopped at --help or at a fault.
    bool read(HostOptionsResult &result)
    {
        for (m_i = 0; m_i < m_arguments.size() && m_error.isEmpty(); ++m_i) {
            const QString &a = m_arguments[m_i];
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                result.help = true;
                return false;
            }
            if (a == QLatin1String("--version")) {
                result.version = true;
                return false;
            }
            if (!readSessionOption(a, result.options) && !readBatchOption(a, result.options) &&
                !readMonthEndOption(a, result.options))
                m_error = QStringLiteral("Opção desconhecida: %1").arg(a);
        }
        result.error = m_error;
        return m_error.isEmpty();
    }

    bool gui = false;
    bool batch = false;
    bool haveEmpresa = false;

private:
    // The value following the current option.
    QString value()
    {
        if (m_i + 1 >= m_arguments.size()) {
            m_error = QStringLiteral("A opção %1 precisa de um valor.").arg(m_arguments[m_i]);
            return {};
        }
        return m_arguments[++m_i];
    }

    // The value following the current option as a whole number of at least `minimum`.
    void intValue(int &out, int minimum, const QString &complaint)
    {
        const QString v = value();
        if (m_error.isEmpty() && !readInt(v, out, minimum))
            m_error = complaint;
    }

    // The session: which database, as whom, in which language and company, which module.
    bool readSessionOption(const QString &a, HostOptions &o)
    {
        if (a == QLatin1String("--db")) {
            o.databaseFile = value();
        } else if (a == QLatin1String("--user")) {
            o.user = value();
        } else if (a == QLatin1String("--language")) {
            intValue(o.language, 1,
                     QStringLiteral("--language aceita 1 (português), 2 (espanhol) ou 3 (inglês)."));
            if (m_error.isEmpty() && o.language > 3)
                m_error = QStringLiteral("--language aceita 1 (português), 2 (espanhol) ou 3 (inglês).");
        } else if (a == QLatin1String("--company")) {
            intValue(o.company, 1, QStringLiteral("--company precisa do código de uma empresa."));
        } else if (a == QLatin1String("--role-password-file")) {
            o.rolePasswordFile = value();
        } else if (a == QLatin1String("--password")) {
            m_error = QStringLiteral("A senha do usuário não pode ir na linha de comando: use PGPASSWORD, "
                                     "~/.pgpass ou a pergunta da janela.");
        } else if (a == QLatin1String("--role-password")) {
            m_error = QStringLiteral("A senha do papel não pode ir na linha de comando: use "
                                     "--role-password-file ou ERP_ROLE_PASSWORD.");
        } else if (a == QLatin1String("--module")) {
            o.modulePath = value();
        } else if (a == QLatin1String("--gui")) {
            gui = true;
        } else {
            return false;
        }
        return true;
    }

    // A batch run: the report, its filters and the PDF it writes.
    bool readBatchOption(const QString &a, HostOptions &o)
    {
        if (a == QLatin1String("--batch")) {
            batch = true;
            o.report = value();
        } else if (a == QLatin1String("--empresa")) {
            haveEmpresa = true;
            intValue(o.empresa, 1, QStringLiteral("--empresa precisa do código de uma empresa."));
        } else if (a == QLatin1String("--equipes")) {
            for (const QString &team : value().split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!team.trimmed().isEmpty())
                    o.equipes << team.trimmed();
        } else if (a == QLatin1String("--agente")) {
            intValue(o.agente, 0, QStringLiteral("--agente precisa do código de um agente (0 para todos)."));
        } else if (a == QLatin1String("--de") || a == QLatin1String("--ate")) {
            const QString v = value();
            const QDate date = readDate(v);
            if (m_error.isEmpty() && !date.isValid())
                m_error = QStringLiteral("%1 precisa de uma data DD/MM/AAAA válida, não \"%2\".").arg(a, v);
            (a == QLatin1String("--de") ? o.de : o.ate) = date;
        } else if (a == QLatin1String("--pdf")) {
            o.pdf = value();
        } else if (a == QLatin1String("--xlsx")) {
            o.xlsx = value();
        } else if (a == QLatin1String("--quiet")) {
            o.quiet = true;
        } else {
            return false;
        }
        return true;
    }

    // What a month-end run adds: a relative period, one file per agent or team, a run log.
    bool readMonthEndOption(const QString &a, HostOptions &o)
    {
        if (a == QLatin1String("--periodo")) {
            o.periodo = value();
            if (m_error.isEmpty() && !core::RelativePeriod::fromName(o.periodo))
                m_error = QStringLiteral("--periodo aceita %1, não \"%2\".")
                              .arg(core::RelativePeriod::acceptedNames(), o.periodo);
        } else if (a == QLatin1String("--por")) {
            const QString v = value();
            if (v == QLatin1String("agente"))
                o.por = HostOptions::PerAgent;
            else if (v == QLatin1String("equipe"))
                o.por = HostOptions::PerTeam;
            else if (m_error.isEmpty())
                m_error = QStringLiteral("--por aceita agente ou equipe, não \"%1\".").arg(v);
        } else if (a == QLatin1String("--pular-vazios")) {
            o.pularVazios = true;
        } else if (a == QLatin1String("--log")) {
            o.log = value();
        } else {
            return false;
        }
        return true;
    }

    const QStringList &m_arguments;
    qsizetype m_i = 0;
    QString m_error;
};

// Which dates a batch run covers: --de and --ate, or --periodo, never both; empty when the
// command line says it in one way.
QString periodConflict(const HostOptions &o)
{
    if (!o.periodo.isEmpty()) {
        if (o.de.isValid() || o.ate.isValid())
            return QStringLiteral("Informe o período com --periodo ou com --de e --ate, não com os dois.");
        return {};
    }
    if (!o.de.isValid() || !o.ate.isValid())
        return QStringLiteral("O modo batch precisa de --de e --ate, ou de --periodo (%1).")
            .arg(core::RelativePeriod::acceptedNames());
    return {};
}

// Whether the file names can take one file per agent or team: fields that exist, and the one
// that tells the parts apart in each name; empty when they can.
QString burstConflict(const HostOptions &o)
{
    for (const QString &file : {o.pdf, o.xlsx}) {
        QString unknown;
        const QStringList fields = FilePattern::fieldsOf(file, &unknown);
        if (!unknown.isEmpty())
            return QStringLiteral("O nome de arquivo %1 tem %2, que não existe; use {empresa}, {equipe}, "
                                  "{agente}, {nome}, {de}, {ate}, {ano} ou {mes}.")
                .arg(file, unknown);
        if (file.isEmpty())
            continue;
        if (o.por == HostOptions::PerAgent && !fields.contains(QLatin1String("agente")) &&
            !fields.contains(QLatin1String("nome")))
            return QStringLiteral(
                       "Com --por agente, o nome de cada arquivo precisa de {agente} ou {nome}, para "
                       "que cada agente tenha o seu: %1.")
                .arg(file);
        if (o.por == HostOptions::PerTeam && !fields.contains(QLatin1String("equipe")) &&
            !fields.contains(QLatin1String("nome")))
            return QStringLiteral(
                       "Com --por equipe, o nome de cada arquivo precisa de {equipe} ou {nome}, para "
                       "que cada equipe tenha a sua: %1.")
                .arg(file);
    }
    return {};
}

// What the command line still lacks, for the user; empty when it is whole.
QString missingOption(const HostOptions &o, const OptionReader &r)
{
    if (o.databaseFile.isEmpty())
        return QStringLiteral("Informe o banco de dados com --db ARQUIVO ou --db URI.");
    if (o.user.trimmed().isEmpty())
        return QStringLiteral("Informe o usuário com --user NOME.");
    if (r.gui == r.batch)
        return QStringLiteral("Informe --gui ou --batch ven111 (um dos dois).");
    if (!r.batch)
        return {};
    if (o.report.compare(QLatin1String("ven111"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("O modo batch só conhece o relatório ven111, não \"%1\".").arg(o.report);
    if (!r.haveEmpresa)
        return QStringLiteral("O modo batch precisa de --empresa N.");
    if (const QString conflict = periodConflict(o); !conflict.isEmpty())
        return conflict;
    if (o.pdf.isEmpty() && o.xlsx.isEmpty())
        return QStringLiteral("O modo batch precisa de --pdf ARQUIVO, de --xlsx ARQUIVO ou dos dois.");
    return burstConflict(o);
}

} // namespace

QString hostUsage()
{
    return QStringLiteral(
        "Uso:\n"
        "  erp-host --db BANCO --user NOME [--language 1|2|3] [--company N]\n"
        "           [--role-password-file ARQUIVO] [--module BIBLIOTECA] --gui\n"
        "  erp-host --db BANCO --user NOME ... --batch ven111 --empresa N [--equipes 10,20]\n"
        "           [--agente N] --de DD/MM/AAAA --ate DD/MM/AAAA [--pdf ARQUIVO] [--xlsx ARQUIVO]\n"
        "           [--quiet]\n"
        "  erp-host ... --batch ven111 --empresa N ... --periodo PERIODO [--pdf ARQUIVO] [--xlsx ARQUIVO]\n"
        "PERIODO, pelo relógio do servidor: mes-anterior, mes-atual, trimestre-anterior, ano-atual ou\n"
        "ultimos-N-dias; no lugar de --de e --ate, nunca junto com elas.\n"
        "  erp-host ... --batch ven111 ... [--por agente|equipe] [--pular-vazios] [--log ARQUIVO|-]\n"
        "--por grava um PDF (e uma planilha) por agente ou por equipe de uma só execução; os nomes\n"
        "dos arquivos aceitam {empresa}, {equipe}, {agente}, {nome}, {de}, {ate}, {ano} e {mes}\n"
        "('saida/{ano}-{mes}/VEN111-{agente}-{nome}.pdf'). --log grava uma linha por arquivo.\n"
        "  erp-host -h | --help | --version\n"
        "O modo --gui precisa de uma tela; o modo --batch roda sem tela (cron, ssh, systemd).\n"
        "BANCO é um arquivo do servidor embutido ou a URI de um banco PostgreSQL\n"
        "(postgresql://@/BANCO?host=SERVIDOR); no PostgreSQL o usuário entra com o papel de login\n"
        "NOME, e a senha dele vem de PGPASSWORD, de ~/.pgpass ou, na janela, de uma pergunta.\n"
        "A senha do papel KAVRA_USER vem de --role-password-file ou da variável de ambiente\n"
        "ERP_ROLE_PASSWORD. Nenhuma senha vai na linha de comando.\n"
        "No terminal, o modo --batch mostra o andamento numa linha da saída de erros (--quiet a\n"
        "cala); SIGINT (Ctrl+C) e SIGTERM o interrompem sem gravar nada (saída 130 e 143).\n");
}

QString hostVersion()
{
    return QStringLiteral("erp-host " VEN111_VERSION);
}

QString windowDisplayRefusal(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    bool shown = x11 || wayland;
    // A platform named by the user is taken at its word, unless it is one of the two that
    // need the display that is missing ("xcb", "wayland", with or without their options).
    if (platform.startsWith(QLatin1String("xcb")))
        shown = x11;
    else if (platform.startsWith(QLatin1String("wayland")))
        shown = wayland;
    else if (!platform.isEmpty())
        shown = true;
    if (shown)
        return {};
    return QStringLiteral("o modo janela (--gui) precisa de uma tela, e não há nenhuma (DISPLAY vazio); "
                          "para gerar o relatório sem tela, use --batch ven111 ... --pdf ARQUIVO.");
}

HostOptionsResult parseHostOptions(const QStringList &arguments)
{
    HostOptionsResult result;
    OptionReader reader(arguments);
    if (!reader.read(result))
        return result;
    result.error = missingOption(result.options, reader);
    result.options.mode = reader.batch ? HostOptions::Batch : HostOptions::Gui;
    return result;
}

QString rolePassword(const HostOptions &options)
{
    if (options.rolePasswordFile.isEmpty())
        return db::rolePasswordText(qEnvironmentVariable("ERP_ROLE_PASSWORD"));
    QFile file(options.rolePasswordFile);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(
            inLanguage(options.language,
                       QStringLiteral("Não foi possível ler o arquivo da senha do papel %1: %2. "
                                      "Confira o arquivo informado em --role-password-file."),
                       QStringLiteral("No se pudo leer el archivo de la contraseña del rol %1: "
                                      "%2. Revise el archivo dado en --role-password-file."),
                       QStringLiteral("The file of the role password %1 could not be read: %2. "
                                      "Check the file given with --role-password-file."))
                .arg(options.rolePasswordFile, core::systemReason(file.errorString())));
    // As libpq says of a password file, one that others may read is a secret no longer.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        qWarning("%s",
                 qUtf8Printable(inLanguage(options.language,
                                           QStringLiteral("Aviso: outros usuários podem ler o arquivo da "
                                                          "senha do papel %1; deixe-o só para você: "
                                                          "chmod 600 %1"),
                                           QStringLiteral("Aviso: otros usuarios pueden leer el archivo de "
                                                          "la contraseña del rol %1; déjelo solo para "
                                                          "usted: chmod 600 %1"),
                                           QStringLiteral("Warning: other users may read the file of the "
                                                          "role password %1; keep it to yourself: "
                                                          "chmod 600 %1"))
                                    .arg(options.rolePasswordFile)));
    // Only the first line: editors add a line break at the end.
    return db::rolePasswordText(QString::fromUtf8(file.readLine()));
}

} // namespace host
