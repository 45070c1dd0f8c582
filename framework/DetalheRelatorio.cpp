// SPDX-License-Identifier: MIT
#include "DetalheRelatorio.h"

#include "DetalheModelo.h"

#include "report/band.h"
#include "report/fieldtext.h"
#include "report/label.h"
#include "report/line.h"
#include "report/pipeline.h"
#include "report/subreport.h"
#include "report/sumcalc.h"
#include "report/systemfield.h"

#include <algorithm>

namespace {

constexpr double Margem = 10;
constexpr double Largura = 297 - 2 * Margem;
const QString Arial = QStringLiteral("Arial");

// The rows of a list in the order the window shows them.
class ModeloPipeline : public report::Pipeline
{
public:
    explicit ModeloPipeline(const TDetalheModelo &modelo) : m_modelo(modelo) {}

    void first() override { m_linha = 0; }
    void next() override { ++m_linha; }
    bool eof() const override { return m_linha >= m_modelo.rowCount(); }
    bool hasNext() const override { return m_linha + 1 < m_modelo.rowCount(); }
    int recordCount() const override { return m_modelo.rowCount(); }
    int fieldIndex(const QString &name) const override
    {
        for (int c = 0; c < m_modelo.columnCount(); ++c)
            if (m_modelo.colunas().at(c).campo.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    QVariant value(int field) const override { return eof() ? QVariant() : m_modelo.valor(m_linha, field); }
    QVariant nextValue(int field) const override
    {
        return hasNext() ? m_modelo.valor(m_linha + 1, field) : QVariant();
    }

private:
    const TDetalheModelo &m_modelo;
    int m_linha = 0;
};

// The columns' widths, shared out in proportion to what they hold: the longest of the title
// and the first few hundred cells, between 6 and 40 characters.
std::vector<double> larguras(const TDetalheModelo &modelo)
{
    std::vector<double> pesos;
    double soma = 0;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        qsizetype maior = modelo.titulo(c).size();
        for (int r = 0; r < std::min(modelo.rowCount(), 300); ++r)
            maior = std::max(maior, modelo.texto(r, c).size());
        maior = std::max(maior, modelo.textoTotal(c).size());
        pesos.push_back(double(std::clamp<qsizetype>(maior, 6, 40)) + 2);
        soma += pesos.back();
    }
    for (double &p : pesos)
        p = p / soma * Largura;
    return pesos;
}

report::Label *rotulo(report::Band &band, const QString &texto, double left, double top, double width,
                      double pontos, bool negrito, Qt::Alignment alinhamento)
{
    auto *label = band.add<report::Label>();
    label->setCaption(texto);
    label->setGeometry(left, top, width, 0);
    label->setFont(Arial, pontos, negrito);
    label->setAlignment(alinhamento);
    return label;
}

void regua(report::Band &band, double top)
{
    band.add<report::Line>()->setGeometry(0, top, Largura, 0);
}

void lista(report::Report &filho, report::Pipeline &pipeline, const QString &titulo,
           const QString &rotuloTotal, const TDetalheModelo &modelo)
{
    filho.setPipeline(&pipeline);
    filho.setPreventOrphans(true);
    const std::vector<double> largura = larguras(modelo);

    report::Band &cabecalho = filho.addBand(report::BandType::Title, 12);
    rotulo(cabecalho, titulo, 0, 1.5, Largura, 9, true, Qt::AlignLeft);
    regua(cabecalho, 6.5);
    double x = 0;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        rotulo(cabecalho, modelo.titulo(c), x + 0.5, 7.5, largura[size_t(c)] - 1, 7, true,
               modelo.ehNumero(c) ? Qt::AlignRight : Qt::AlignLeft);
        x += largura[size_t(c)];
    }
    regua(cabecalho, 11.5);

    report::Band &detalhe = filho.addBand(report::BandType::Detail, 3.8);
    x = 0;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const TDetalheColuna &coluna = modelo.colunas().at(c);
        auto *campo = detalhe.add<report::FieldText>();
        campo->setFieldName(coluna.campo);
        if (!coluna.formato.isEmpty())
            campo->setDisplayFormat(coluna.formato);
        campo->setGeometry(x + 0.5, 0.4, largura[size_t(c)] - 1, 0);
        campo->setFont(Arial, 7);
        campo->setAlignment(modelo.ehNumero(c) ? Qt::AlignRight : Qt::AlignLeft);
        x += largura[size_t(c)];
    }

    report::Band &total = filho.addBand(report::BandType::Summary, 9);
    regua(total, 0.5);
    rotulo(total, rotuloTotal, 0.5, 1.5, 40, 7, true, Qt::AlignLeft);
    x = 0;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const TDetalheColuna &coluna = modelo.colunas().at(c);
        if (coluna.soma) {
            auto *soma = total.add<report::SumCalc>();
            soma->setFieldName(coluna.campo);
            soma->setDisplayFormat(coluna.formato);
            soma->setGeometry(x + 0.5, 1.5, largura[size_t(c)] - 1, 0);
            soma->setFont(Arial, 7, true);
            soma->setAlignment(Qt::AlignRight);
        }
        x += largura[size_t(c)];
    }
}

} // namespace

TDetalheRelatorio::TDetalheRelatorio(const QString &titulo, const QString &descricao,
                                     const QString &rotuloTotal, const std::vector<Lista> &listas)
{
    report::PageSetup &pagina = m_report.pageSetup();
    pagina.setPaperSize(QSizeF(210, 297));
    pagina.setOrientation(QPageLayout::Landscape);
    pagina.setMargins(QMarginsF(Margem, Margem, Margem, Margem));
    m_report.setDocumentName(titulo);

    report::Band &cabecalho = m_report.addBand(report::BandType::Header, 16);
    rotulo(cabecalho, titulo, 0, 1, Largura, 14, true, Qt::AlignLeft);
    rotulo(cabecalho, descricao, 0, 8.5, Largura, 9, false, Qt::AlignLeft);
    regua(cabecalho, 14);

    // No data of its own: the band prints once, with one list after the other.
    report::Band &corpo = m_report.addBand(report::BandType::Detail, 2 + 8 * double(listas.size()));
    corpo.setStretch(true);
    double top = 1;
    for (const Lista &l : listas) {
        auto *sub = corpo.add<report::Subreport>();
        sub->setGeometry(0, top, Largura, 6);
        m_pipelines.push_back(std::make_unique<ModeloPipeline>(*l.modelo));
        lista(sub->report(), *m_pipelines.back(), l.titulo, rotuloTotal, *l.modelo);
        top += 8;
    }

    report::Band &rodape = m_report.addBand(report::BandType::Footer, 6);
    auto *pagina_ = rodape.add<report::SystemField>();
    pagina_->setKind(report::SystemField::Kind::PageSetDescription);
    pagina_->setGeometry(Largura - 60, 1.5, 60, 0);
    pagina_->setFont(Arial, 7, false, true);
    pagina_->setAlignment(Qt::AlignRight);
}

TDetalheRelatorio::~TDetalheRelatorio() = default;
