// SPDX-License-Identifier: MIT
#include "batchburstrun.h"

#include "batchperiod.h"
#include "batchrun.h"
#include "batchtarget.h"
#include "filepattern.h"

#include "core/wholefile.h"

#include "core/progress.h"

#include "ui/messagedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

namespace host {

struct BurstRun::Entry
{
    Status status = Written; // Written: waiting for its commit until committed is set
    bool committed = false;
    QString part;
    int rows = 0;
    int pages = -1; // -1: none to tell (a workbook, a file not written)
    double commission = 0;
    QString target;
    bool pdf = true;
    QString failure;
    int partial = -1; // index in m_partials
    QString code;     // the part's code, to find its entries again
};

bool BurstRun::wanted(const HostOptions &options)
{
    return options.por != HostOptions::Whole || !options.log.isEmpty() || options.pularVazios ||
           FilePattern::hasFields(options.pdf) || FilePattern::hasFields(options.xlsx);
}

BurstRun::BurstRun(const HostOptions &options, QTextStream &out, QTextStream &err,
                   std::function<void()> printMessages)
    : m_options(options), m_out(out), m_err(err), m_printMessages(std::move(printMessages))
{
}

BurstRun::~BurstRun() = default;

QString BurstRun::statusName(Status status)
{
    switch (status) {
    case Written:
        return QStringLiteral("gravado");
    case Empty:
        return QStringLiteral("vazio");
    case Skipped:
        return QStringLiteral("pulado");
    case Failed:
        return QStringLiteral("falhou");
    case Discarded:
        return QStringLiteral("descartado");
    }
    return {};
}

QHash<QString, QString> BurstRun::fieldValues(const ui::BatchBurst::Part &part) const
{
    QHash<QString, QString> v;
    v.insert(QStringLiteral("empresa"), QString::number(m_options.empresa));
    v.insert(QStringLiteral("equipe"), m_options.por == HostOptions::PerTeam ? part.code
                                       : m_options.equipes.isEmpty()
                                           ? QStringLiteral("todas")
                                           : m_options.equipes.join(QLatin1Char('-')));
    v.insert(QStringLiteral("agente"), m_options.por == HostOptions::PerAgent ? part.code
                                       : m_options.agente == 0                ? QStringLiteral("todos")
                                                               : QString::number(m_options.agente));
    v.insert(QStringLiteral("nome"), part.name.isEmpty() ? QStringLiteral("todos") : part.name);
    v.insert(QStringLiteral("de"), m_de.toString(QStringLiteral("yyyy-MM-dd")));
    v.insert(QStringLiteral("ate"), m_ate.toString(QStringLiteral("yyyy-MM-dd")));
    v.insert(QStringLiteral("ano"), m_de.toString(QStringLiteral("yyyy")));
    v.insert(QStringLiteral("mes"), m_de.toString(QStringLiteral("MM")));
    return v;
}

// The part as the log names it: "201 Ana", "10 Equipe Dez", or "todos" for the whole report.
QString BurstRun::partText(const ui::BatchBurst::Part &part) const
{
    QString text = part.code.isEmpty()
                       ? (part.name.isEmpty() ? QStringLiteral("todos") : part.name)
                       : (part.name.isEmpty() ? part.code : part.code + QLatin1Char(' ') + part.name);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

ui::BatchBurst::Files BurstRun::begin(const ui::BatchBurst::Part &part)
{
    ++m_parts;
    const QHash<QString, QString> values = fieldValues(part);
    const auto add = [&](const QString &pattern, bool pdf) {
        if (pattern.isEmpty())
            return;
        Entry e;
        e.part = partText(part);
        e.code = part.code;
        e.rows = part.rows;
        e.pdf = pdf;
        e.target = QFileInfo(FilePattern::expand(pattern, values)).absoluteFilePath();
        m_entries.push_back(e);
    };
    const std::size_t first = m_entries.size();
    add(m_options.pdf, true);
    add(m_options.xlsx, false);
    if (part.rows == 0) {
        for (std::size_t i = first; i < m_entries.size(); ++i)
            m_entries[i].status = m_options.pularVazios ? Skipped : Empty;
        return {};
    }

    ui::BatchBurst::Files files;
    QString failure;
    for (std::size_t i = first; i < m_entries.size() && failure.isEmpty(); ++i) {
        Entry &e = m_entries[i];
        for (std::size_t j = 0; j < i; ++j)
            if (m_entries[j].target == e.target && m_entries[j].status != Empty &&
                m_entries[j].status != Skipped)
                failure = QStringLiteral("o arquivo %1 seria gravado duas vezes (%2 e %3); ponha {agente}, "
                                         "{equipe} ou {nome} no nome.")
                              .arg(e.target, m_entries[j].part, e.part);
        if (!failure.isEmpty())
            break;
        const QString folder = QFileInfo(e.target).absolutePath();
        if (!QDir().mkpath(folder)) {
            failure = QStringLiteral("não foi possível criar a pasta %1.").arg(folder);
            break;
        }
        failure = e.pdf ? batchTargetRefusal(e.target, m_options.databaseFile)
                        : workbookTargetRefusal(e.target, m_options.databaseFile);
        if (!failure.isEmpty())
            break;
        try {
            m_partials.push_back(std::make_unique<core::WholeFile>(e.target));
        } catch (const core::WholeFile::Failure &error) {
            failure = error.message();
            break;
        }
        e.partial = int(m_partials.size()) - 1;
        (e.pdf ? files.pdf : files.xlsx) = m_partials.back()->fileName();
    }
    if (failure.isEmpty())
        return files;
    // Nothing of this part is written; nothing of the run will take a target's place.
    m_failed = true;
    for (std::size_t i = first; i < m_entries.size(); ++i) {
        m_entries[i].status = Failed;
        m_entries[i].failure = failure;
    }
    return {};
}

void BurstRun::done(const ui::BatchBurst::Part &part, const ui::BatchBurst::Outcome &outcome)
{
    for (Entry &e : m_entries) {
        if (e.code != part.code || e.partial < 0 || e.status != Written || e.committed)
            continue;
        e.commission = outcome.commission;
        if (e.pdf)
            e.pages = outcome.pages;
        QString failure = outcome.failure;
        const QString file = m_partials[std::size_t(e.partial)]->fileName();
        if (failure.isEmpty() && !(e.pdf ? BatchRun::isCompletePdf(file) : isWorkbook(file)))
            failure = e.pdf ? QStringLiteral("o PDF não ficou completo (disco cheio?).")
                            : QStringLiteral("a planilha não ficou completa (disco cheio?).");
        if (!failure.isEmpty()) {
            e.status = Failed;
            e.failure = failure;
            m_failed = true;
        }
    }
}

bool BurstRun::commitAll()
{
    // Asked again: something may have taken the names while the report ran.
    for (Entry &e : m_entries) {
        if (e.status != Written || e.partial < 0)
            continue;
        QString refusal = e.pdf ? batchTargetRefusal(e.target, m_options.databaseFile)
                                : workbookTargetRefusal(e.target, m_options.databaseFile);
        if (refusal.isEmpty() && !QFileInfo::exists(m_partials[std::size_t(e.partial)]->fileName()))
            refusal =
                QStringLiteral("o arquivo provisório de %1 sumiu antes de tomar o lugar dele.").arg(e.target);
        if (!refusal.isEmpty()) {
            e.status = Failed;
            e.failure = refusal;
            return false;
        }
    }
    for (Entry &e : m_entries) {
        if (e.status != Written || e.partial < 0)
            continue;
        try {
            m_partials[std::size_t(e.partial)]->commit();
            e.committed = true;
        } catch (const core::WholeFile::Failure &error) {
            e.status = Failed;
            e.failure = error.message();
            return false;
        }
    }
    return true;
}

int BurstRun::run(QWidget *window)
{
    m_de = batchDate(window, "edtDataFatIni");
    m_ate = batchDate(window, "edtDataFatFim");
    const ui::BatchBurst::By by = m_options.por == HostOptions::PerAgent  ? ui::BatchBurst::PerAgent
                                  : m_options.por == HostOptions::PerTeam ? ui::BatchBurst::PerTeam
                                                                          : ui::BatchBurst::Whole;
    ui::BatchBurst::set(
        by, [this](const ui::BatchBurst::Part &part) { return begin(part); },
        [this](const ui::BatchBurst::Part &part, const ui::BatchBurst::Outcome &outcome) {
            done(part, outcome);
        });
    const auto forget = qScopeGuard([] { ui::BatchBurst::clear(); });
    window->findChild<QAbstractButton *>(QStringLiteral("B_Imprime"))->click();
    QApplication::processEvents();
    return finish(m_parts > 0);
}

int BurstRun::finish(bool moduleAnswered)
{
    // A signal stopped the run (see BatchProgress): nothing of it is put in place.
    const bool cancelled = core::Progress::allCancelled();
    if (cancelled) {
        ui::MessageDialog::clearRecords();
        m_failed = true;
        m_err << "erp-host: a execução foi interrompida; nenhum arquivo foi gravado." << Qt::endl;
    }
    const bool messages = !ui::MessageDialog::records().isEmpty();
    m_printMessages();
    if (messages)
        m_failed = true;
    if (!moduleAnswered && !messages && !cancelled) {
        m_err << "erp-host: o relatório VEN111 deste módulo não grava um arquivo por agente ou por equipe "
                 "nem o registro da execução; nenhum arquivo foi gravado."
              << Qt::endl;
        return 3;
    }
    if (!m_failed && !commitAll())
        m_failed = true;
    int written = 0;
    int skipped = 0;
    int empty = 0;
    int failed = 0;
    for (Entry &e : m_entries) {
        if (e.status == Written && !e.committed)
            e.status = Discarded;
        switch (e.status) {
        case Written:
            ++written;
            m_out << (e.pdf ? "PDF gravado: " : "Planilha gravada: ") << e.target << Qt::endl;
            break;
        case Skipped:
            ++skipped;
            break;
        case Empty:
            ++empty;
            m_err << "erp-host: " << e.part << " não tem dados no período; " << e.target
                  << " não foi gravado." << Qt::endl;
            break;
        case Failed:
            ++failed;
            m_err << "erp-host: " << e.part << ": " << e.failure << Qt::endl;
            break;
        case Discarded:
            break;
        }
    }
    const int status = m_failed || empty > 0 || failed > 0 ? 1 : 0;
    if (m_failed && written == 0 && failed == 0 && !messages && !cancelled)
        m_err << "erp-host: nenhum arquivo foi gravado." << Qt::endl;
    else if (m_failed)
        m_err << "erp-host: a execução falhou; os arquivos da execução anterior ficaram como estavam."
              << Qt::endl;
    const QString summary =
        QStringLiteral("fim\tgravados=%1\tpulados=%2\tvazios=%3\tfalhas=%4\tdescartados=%5"
                       "\tstatus=%6")
            .arg(written)
            .arg(skipped)
            .arg(empty)
            .arg(failed)
            .arg(int(std::count_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry &e) { return e.status == Discarded; })))
            .arg(status);
    if (!m_options.log.isEmpty() && !writeLog(summary))
        return 1;
    return status;
}

bool BurstRun::writeLog(const QString &summary)
{
    QString text;
    for (const Entry &e : m_entries) {
        text += QStringList{statusName(e.status),
                            e.part,
                            QString::number(e.rows),
                            e.pages < 0 ? QStringLiteral("-") : QString::number(e.pages),
                            QString::number(e.commission, 'f', 2),
                            e.target}
                    .join(QLatin1Char('\t'));
        text += QLatin1Char('\n');
    }
    text += summary + QLatin1Char('\n');
    if (m_options.log == QLatin1String("-")) {
        m_out << text << Qt::flush;
        return true;
    }
    const QString file = QFileInfo(m_options.log).absoluteFilePath();
    QString reason = QStringLiteral("Unknown error");
    if (QDir().mkpath(QFileInfo(file).absolutePath())) {
        try {
            core::WholeFile log(file);
            log.write(text.toUtf8());
            log.commit();
            return true;
        } catch (const core::WholeFile::Failure &failure) {
            reason = failure.reason();
        }
    }
    m_err << "erp-host: não foi possível gravar o registro da execução em " << file << ": " << reason
          << Qt::endl;
    return false;
}

} // namespace host
