// SPDX-License-Identifier: MIT
#pragma once

// What the tests of the export dialog and the print form's export methods share: a sample
// query, a one-page report, answers to interactive message boxes, and a recorder in place of
// the programs the export would start.

#include "exporttestsupport.h"

#include "ExternalProgram.h"

#include "report/band.h"
#include "report/label.h"
#include "report/report.h"
#include "ui/messagedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <clocale>

namespace exportform {

inline const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));

// A float, an integer, a date, a text and a Bcd amount, with a row of nulls in between.
inline db::ResultSet sampleResult()
{
    using db::FieldType;
    const QVariant null;
    return resultOf({{QStringLiteral("VALOR"), FieldType::Float},
                     {QStringLiteral("QTD"), FieldType::Integer},
                     {QStringLiteral("DATA"), FieldType::DateTime},
                     {QStringLiteral("NOME"), FieldType::String, 40},
                     {QStringLiteral("COMISSAO"), FieldType::Bcd}},
                    {{1234.5, 42, midnight, QStringLiteral("Ação"), QStringLiteral("1234567.5")},
                     {null, null, null, null, null},
                     {-0.25, -7, midnight.addDays(1), QStringLiteral("Relatório"), QStringLiteral("-0.5")}});
}

inline void labelSample(db::Query &query)
{
    query.fieldByName(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor"));
    query.fieldByName(QStringLiteral("COMISSAO")).setDisplayLabel(QStringLiteral("Comissão"));
}

// One page with one caption: "Relatório de teste".
struct SmallReport
{
    report::Report report;

    SmallReport()
    {
        report.pageSetup().setPaperSize(QSizeF(210, 297));
        auto *label =
            report.addBand(report::BandType::Title, 20).add<report::Label>(QStringLiteral("Titulo"));
        label->setCaption(QStringLiteral("Relatório de teste"));
        label->setGeometry(10, 5, 120, 8);
    }
};

inline bool isPdf(const QString &path)
{
    return contents(path).startsWith("%PDF-");
}

// Switches C and Qt to Brazilian Portuguese (decimal comma) for as long as it lives, as the
// host's QApplication does for a Brazilian user. why() says why not when it could not.
class BrazilianLocale
{
public:
    BrazilianLocale() : m_previousC(std::setlocale(LC_ALL, nullptr))
    {
        m_why = provideBrazilianLocale();
        if (m_why.isEmpty() && !std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            m_why = QStringLiteral("the C library does not take pt_BR.UTF-8");
        if (m_why.isEmpty())
            QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    ~BrazilianLocale()
    {
        std::setlocale(LC_ALL, m_previousC.constData());
        QLocale::setDefault(m_previousQt);
    }
    const QString &why() const { return m_why; }

private:
    QLocale m_previousQt;
    QByteArray m_previousC;
    QString m_why;
};

// Programs the export would start, recorded instead; `installed` says which ones start.
struct ProgramStarts
{
    QStringList installed;
    QList<QPair<QString, QStringList>> calls;

    ProgramStarts()
    {
        ExternalProgram::setStarter([this](const QString &program, const QStringList &arguments) {
            calls.append({program, arguments});
            return installed.contains(program);
        });
    }
    ~ProgramStarts() { ExternalProgram::setStarter({}); }
};

// While it lives, message boxes are shown (the interactive path) and answered in turn by the
// buttons captioned `answers`; their titles and texts are kept.
class BoxAnswers : public QObject
{
public:
    explicit BoxAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        ui::MessageDialog::setNonInteractive(false);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(10);
    }
    ~BoxAnswers() override { ui::MessageDialog::setNonInteractive(true); }

    QStringList titles;
    QStringList texts;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_answers.isEmpty())
            return;
        titles << box->windowTitle();
        texts << box->text();
        const QString caption = m_answers.takeFirst();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        qWarning("no button %s in the box \"%s\"", qPrintable(caption), qPrintable(box->text()));
        box->reject();
    }

    QStringList m_answers;
    QTimer m_timer;
};

// The records of the non-interactive message boxes as "kind: text".
inline QStringList messages()
{
    static const char *const kinds[] = {"warning", "error", "information", "confirmation"};
    QStringList out;
    for (const ui::MessageDialog::Record &r : ui::MessageDialog::takeRecords())
        out << QLatin1String(kinds[r.kind]) + QLatin1String(": ") + r.text;
    return out;
}

} // namespace exportform
