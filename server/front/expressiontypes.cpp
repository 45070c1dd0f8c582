// SPDX-License-Identifier: MIT
#include "expressiontypes.h"

#include <QHash>
#include <QRegularExpression>

namespace server::tree {
namespace {

SqlType callType(const QString &name, const Nodes &args);

SqlType caseType(const Nodes &e, std::size_t begin, std::size_t end)
{
    // The first result that is not NULL decides, as Oracle's CASE takes its type from it.
    for (std::size_t i = begin; i < end; ++i) {
        if (!(e[i].isWord("THEN") || e[i].isWord("ELSE")))
            continue;
        const std::size_t j = caseResultEnd(e, i + 1, end);
        const SqlType t = staticType(Nodes(e.begin() + qsizetype(i) + 1, e.begin() + qsizetype(j)));
        if (t != SqlType::Null)
            return t;
        i = j - 1;
    }
    return SqlType::Null;
}

SqlType primaryType(const Nodes &e, std::size_t begin, std::size_t end)
{
    const Node &n = e[begin];
    if (n.group)
        return n.kids.empty() || n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH")
                   ? SqlType::Unknown
                   : staticType(n.kids);
    switch (n.tok.kind) {
    case Token::Number:
        return SqlType::Number;
    case Token::String:
        return SqlType::Text;
    case Token::Identifier:
        if (n.isWord("NULL") && end == begin + 1)
            return SqlType::Null;
        if (n.isWord("CASE"))
            return caseType(e, begin + 1, end);
        if (end == begin + 2 && e[begin + 1].group)
            return callType(n.tok.text, e[begin + 1].kids);
        return SqlType::Unknown;
    default:
        return SqlType::Unknown;
    }
}

SqlType callType(const QString &name, const Nodes &argNodes)
{
    static const QHash<QString, SqlType> fixed = {
        {QStringLiteral("TO_NUMBER"), SqlType::Number}, {QStringLiteral("COUNT"), SqlType::Number},
        {QStringLiteral("SUM"), SqlType::Number},       {QStringLiteral("AVG"), SqlType::Number},
        {QStringLiteral("LENGTH"), SqlType::Number},    {QStringLiteral("INSTR"), SqlType::Number},
        {QStringLiteral("MOD"), SqlType::Number},       {QStringLiteral("POWER"), SqlType::Number},
        {QStringLiteral("SQRT"), SqlType::Number},      {QStringLiteral("SIGN"), SqlType::Number},
        {QStringLiteral("ABS"), SqlType::Number},       {QStringLiteral("CEIL"), SqlType::Number},
        {QStringLiteral("FLOOR"), SqlType::Number},     {QStringLiteral("TO_CHAR"), SqlType::Text},
        {QStringLiteral("UPPER"), SqlType::Text},       {QStringLiteral("LOWER"), SqlType::Text},
        {QStringLiteral("INITCAP"), SqlType::Text},     {QStringLiteral("SUBSTR"), SqlType::Text},
        {QStringLiteral("TRIM"), SqlType::Text},        {QStringLiteral("LTRIM"), SqlType::Text},
        {QStringLiteral("RTRIM"), SqlType::Text},       {QStringLiteral("LPAD"), SqlType::Text},
        {QStringLiteral("RPAD"), SqlType::Text},        {QStringLiteral("REPLACE"), SqlType::Text},
        {QStringLiteral("CONCAT"), SqlType::Text},      {QStringLiteral("ORA_CONCAT"), SqlType::Text},
        {QStringLiteral("ORA_USER"), SqlType::Text},    {QStringLiteral("TO_DATE"), SqlType::Date},
        {QStringLiteral("ORA_SYSDATE"), SqlType::Date}, {QStringLiteral("ADD_MONTHS"), SqlType::Date},
        {QStringLiteral("LAST_DAY"), SqlType::Date},
    };
    if (const auto it = fixed.constFind(name); it != fixed.constEnd())
        return *it;
    const std::vector<Nodes> args = splitAt(argNodes, ",");
    if ((name == QLatin1String("NVL") || name == QLatin1String("COALESCE")) && !args.empty()) {
        for (const Nodes &a : args)
            if (const SqlType t = staticType(a); t != SqlType::Null)
                return t;
        return SqlType::Null;
    }
    if (name == QLatin1String("DECODE") && args.size() >= 3)
        return staticType(args[2]);
    return SqlType::Unknown;
}

} // namespace

std::size_t caseResultEnd(const Nodes &e, std::size_t from, std::size_t end)
{
    std::size_t j = from;
    int depth = 0;
    while (j < end && (depth > 0 || !(e[j].isWord("WHEN") || e[j].isWord("ELSE") || e[j].isWord("END")))) {
        depth += e[j].isWord("CASE") ? 1 : e[j].isWord("END") ? -1 : 0;
        ++j;
    }
    return j;
}

SqlType staticType(const Nodes &e)
{
    std::vector<SqlType> operands;
    bool concatenation = false, arithmetic = false;
    std::size_t i = 0;
    while (i < e.size()) {
        while (i < e.size() && (e[i].isOp("+") || e[i].isOp("-")))
            ++i;
        const std::size_t end = primaryEnd(e, i);
        if (end == i)
            return SqlType::Unknown;
        operands.push_back(primaryType(e, i, end));
        i = end;
        if (i == e.size())
            break;
        if (e[i].isOp("||"))
            concatenation = true;
        else if (e[i].isOp("+") || e[i].isOp("-") || e[i].isOp("*") || e[i].isOp("/"))
            arithmetic = true;
        else
            return SqlType::Unknown; // an alias, a condition: not one expression
        ++i;
    }
    if (operands.empty())
        return SqlType::Unknown;
    if (concatenation)
        return SqlType::Text;
    if (arithmetic) {
        for (const SqlType t : operands)
            if (t != SqlType::Number && t != SqlType::Null)
                return SqlType::Unknown;
        return SqlType::Number;
    }
    return operands.front();
}

const char *oracleTypeName(SqlType type)
{
    switch (type) {
    case SqlType::Number:
        return "NUMBER";
    case SqlType::Text:
        return "CHAR";
    case SqlType::Date:
        return "DATE";
    default:
        return "NULL";
    }
}

bool isNumericText(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

} // namespace server::tree
