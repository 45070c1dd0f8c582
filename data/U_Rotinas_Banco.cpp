// SPDX-License-Identifier: MIT
#include "U_Rotinas_Banco.h"

#include "logotipo.h"

#include "core/error.h"
#include "core/variant.h"
#include "db/query.h"

namespace {

QString alias()
{
    return QStringLiteral("Data_Base");
}

// Only the letters a to z: the server's names keep their accented letters as typed.
QString upperAscii(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

// The column a value goes to, by its exact type; empty for a type the list does not take.
QString clauseColumn(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return QStringLiteral("NUMERO ) ");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("DATA )");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("CARACTER ) ");
    default:
        return {};
    }
}

// The platform's text of a value: whole numbers as digits (an unsigned byte is a number, not a
// character), fractions with the locale's decimal separator, dates in the short date format
// with the time when it is not midnight.
QString clauseText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        return QString::number(value.toInt());
    default:
        return core::varToStr(value);
    }
}

} // namespace

QString NomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(
        QStringLiteral("select RAZAO_SOCIAL NOME from KAVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    query.open();
    return upperAscii(query.fieldByName(QStringLiteral("NOME")).asString());
}

namespace {

// The logo read by `query` (one row, column LOGOTIPO), or a null image; never raises.
QImage logotipo(db::Query &query)
{
    try {
        query.setDatabaseName(alias());
        query.open();
        if (query.isEmpty())
            return {};
        const db::Field &logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return {};
        return decodificaLogotipo(logo.value().toByteArray());
    } catch (...) {
        // A report without a logo is still a report.
        return {};
    }
}

} // namespace

QImage LogotipoEmpresa()
{
    db::Query query;
    query.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM KAVRA_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = KAVRA.PKG_KAVRA.GET_EMPRESA")});
    return logotipo(query);
}

QImage LogotipoEmpresa(double codigo)
{
    db::Query query;
    query.setSql(QStringLiteral("SELECT LOGOTIPO FROM KAVRA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    return logotipo(query);
}

QVariant EmpresaAtual()
{
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(QStringLiteral("select KAVRA.PKG_KAVRA.Get_Empresa EMPRESA from dual"));
    query.open();
    return QVariant(query.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor()
{
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

QString UsuarioBanco()
{
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(QStringLiteral("SELECT USER \"Usuario\" FROM DUAL"));
    query.open();
    return query.fieldByName(QStringLiteral("Usuario")).asString();
}

void LimpaClausulaIn(int chave)
{
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(QStringLiteral("DELETE KAVRA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    query.execSql();
}

void GravaClausulaIn(int chave, QVariant valor)
{
    const QString column = clauseColumn(valor);
    if (column.isEmpty())
        throw core::Error(QStringLiteral("Tipo de dado inválido!"));
    db::Query query;
    query.setDatabaseName(alias());
    query.setSql(QStringList{QStringLiteral("INSERT INTO KAVRA.CLAUSULA_IN ( CHAVE , "), column,
                             QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    query.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Always text: the server converts it with the session's national-language settings.
    query.paramByName(QStringLiteral("DADOS")).setAsString(clauseText(valor));
    query.execSql();
}

QString LeParametrosSessao()
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("data_base"));
    query.setSql(
        QStringLiteral("select * from kavra.kavra_session where name like '*BDE*%' order by n_value"));
    query.open();
    QString lines;
    for (query.first(); !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines += name + QLatin1Char('=') + query.fieldByName(QStringLiteral("c_value")).asString() +
                 QLatin1String("\r\n");
    }
    query.setSql(QStringLiteral("delete kavra.kavra_session where name like '*BDE*%'"));
    query.execSql();
    return lines;
}
