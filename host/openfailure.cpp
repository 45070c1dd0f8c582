// SPDX-License-Identifier: MIT
#include "openfailure.h"

namespace host {

namespace {

QString restoreAdvice(const QString &database)
{
    return QStringLiteral("Restaure a última cópia de segurança: com os programas que usam o banco "
                          "fechados, copie-a sobre %1 e apague %1-wal e %1-shm.")
        .arg(database);
}

} // namespace

QString openFailureMessage(const db::DatabaseError &error, const QString &database)
{
    QString text;
    switch (error.code()) {
    case 54:
        text = QStringLiteral("O banco de dados %1 está ocupado: outro programa está gravando nele e não "
                              "terminou a tempo. Tente de novo em instantes.");
        break;
    case 4021:
        text =
            QStringLiteral("O banco de dados %1 está bloqueado por outro programa, que o mantém só para si. "
                           "Feche esse programa (uma ferramenta de banco de dados esquecida aberta, por "
                           "exemplo) e tente de novo.");
        break;
    case 16000:
        text =
            QStringLiteral("O banco de dados %1 não pode ser gravado por este usuário (o arquivo ou a sua "
                           "pasta são só de leitura). Dê a este usuário permissão de gravação no arquivo e "
                           "na pasta, ou copie o banco para uma pasta sua.");
        break;
    case 27047:
        text = QStringLiteral(
                   "O arquivo %1 está incompleto: foi cortado (por uma cópia interrompida ou um disco "
                   "cheio, por exemplo). ") +
               restoreAdvice(database);
        break;
    case 27048:
        text = QStringLiteral(
            "O arquivo %1 não é um banco de dados do ERP. Confira o nome informado em --db, ou "
            "crie um banco com: erpdb init %1 --demo");
        break;
    case 201:
        text = QStringLiteral("O arquivo %1 não é um banco de dados do ERP desta versão. Crie um com: erpdb "
                              "init ARQUIVO --demo");
        break;
    case 1578:
        text = QStringLiteral("O banco de dados %1 está danificado. ") + restoreAdvice(database);
        break;
    default:
        return error.message();
    }
    return text.arg(database) + QStringLiteral(" (ORA-%1)").arg(error.code(), 5, 10, QLatin1Char('0'));
}

} // namespace host
