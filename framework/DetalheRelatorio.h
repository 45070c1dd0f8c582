// SPDX-License-Identifier: MIT
#pragma once

#include "report/report.h"

#include <QString>

#include <memory>
#include <vector>

class TDetalheModelo;

// The "Detalhe" window's lists as a report of the engine, to print as the preview prints:
// a page header with the title and the figure's description, then each list with its
// caption, its column titles, its rows in the order shown and its total line; the page
// number at the foot of every page. A4 landscape. The lists' models stay the caller's and must
// outlive the report.
class TDetalheRelatorio
{
public:
    struct Lista
    {
        QString titulo;
        const TDetalheModelo *modelo;
    };

    TDetalheRelatorio(const QString &titulo, const QString &descricao, const QString &rotuloTotal,
                      const std::vector<Lista> &listas);
    ~TDetalheRelatorio();

    report::Report &report() { return m_report; }

private:
    report::Report m_report;
    std::vector<std::unique_ptr<report::Pipeline>> m_pipelines;
};
