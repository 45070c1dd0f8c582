// SPDX-License-Identifier: MIT
// ven111-statements: prints the report's statements, ended with ";", for SQL tools such as
// "erpdb sql" (support, the demo, and comparing plans).
#include "ven111statements.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    const char *which = argc > 1 ? argv[1] : "";
    const QStringList *lines = nullptr;
    if (std::strcmp(which, "empresa") == 0)
        lines = &ven111::qEmpresaSql();
    else if (std::strcmp(which, "detail") == 0)
        lines = &ven111::qRelatorioSql();
    else if (std::strcmp(which, "summary") == 0)
        lines = &ven111::qResumoSql();
    else if (std::strcmp(which, "drill-invoiced") == 0)
        lines = &ven111::drillFaturadoSql();
    else if (std::strcmp(which, "drill-received") == 0)
        lines = &ven111::drillRecebidoSql();
    else if (std::strcmp(which, "drill-invoiced-totals") == 0)
        lines = &ven111::drillFaturadoTotaisSql();
    else if (std::strcmp(which, "drill-received-totals") == 0)
        lines = &ven111::drillRecebidoTotaisSql();
    else if (std::strcmp(which, "drill-invoiced-first") == 0)
        lines = &ven111::drillFaturadoPrimeirasSql();
    else if (std::strcmp(which, "drill-received-first") == 0)
        lines = &ven111::drillRecebidoPrimeirasSql();
    if (!lines) {
        std::fputs("Usage: ven111-statements empresa|detail|summary|drill-invoiced|drill-received|\n"
                   "                         drill-invoiced-totals|drill-received-totals|\n"
                   "                         drill-invoiced-first|drill-received-first\n"
                   "Prints the statement; its parameters are :codigo_empresa, :codigo_representante,\n"
                   ":data_inicial, :data_final and :filtrar_equipe. The drill-down statements also take\n"
                   "the keys of one figure, :drill_equipe, :drill_representante, :drill_aliquota and\n"
                   ":drill_tabela; an empty key (--bind drill_tabela=) stands for every value. The\n"
                   "totals statements count and sum the rows of their drill-down statement; the first\n"
                   "ones list its rows on the period's first thousand orders.\n",
                   stderr);
        return 2;
    }
    const QByteArray text = (lines->join(QLatin1Char('\n')).trimmed() + QLatin1Char(';')).toUtf8();
    std::printf("%s\n", text.constData());
    return 0;
}
