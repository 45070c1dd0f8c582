// SPDX-License-Identifier: MIT
#include "pgdialect.h"

#include "front/catalog.h"
#include "front/oraerror.h"
#include "pgoperators.h"
#include "pgpackages.h"
#include "pgschema.h"
#include "pgsessionstate.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace server::postgres {
namespace {

using namespace tree;

// Words PostgreSQL reads as SQL rather than as names; every other unquoted name is quoted.
bool isKeyword(const QString &word)
{
    // The lookup is case-sensitive and expects the upper case to which the lexer folds unquoted
    // names. Besides the quoting in spellNames, the alias and operand searches below use this set
    // to tell a name from syntax, so adding a word changes them too: it can then no longer serve
    // as an unquoted alias.
    static const QSet<QString> words = {
        QStringLiteral("ALL"),
        QStringLiteral("AND"),
        QStringLiteral("ANY"),
        QStringLiteral("AS"),
        QStringLiteral("ASC"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("BY"),
        QStringLiteral("CASE"),
        QStringLiteral("CAST"),
        QStringLiteral("CROSS"),
        QStringLiteral("CURRENT"),
        QStringLiteral("DEFAULT"),
        QStringLiteral("DELETE"),
        QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"),
        QStringLiteral("ELSE"),
        QStringLiteral("END"),
        QStringLiteral("ESCAPE"),
        QStringLiteral("EXCEPT"),
        QStringLiteral("EXISTS"),
        QStringLiteral("FALSE"),
        QStringLiteral("FIRST"),
        QStringLiteral("FOLLOWING"),
        QStringLiteral("FOR"),
        QStringLiteral("FROM"),
        QStringLiteral("FULL"),
        QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),
        QStringLiteral("IN"),
        QStringLiteral("INNER"),
        QStringLiteral("INSERT"),
        QStringLiteral("INTERSECT"),
        QStringLiteral("INTO"),
        QStringLiteral("IS"),
        QStringLiteral("JOIN"),
        QStringLiteral("LAST"),
        QStringLiteral("LEFT"),
        QStringLiteral("LIKE"),
        QStringLiteral("NOT"),
        QStringLiteral("NULL"),
        QStringLiteral("NULLS"),
        QStringLiteral("ON"),
        QStringLiteral("OR"),
        QStringLiteral("ORDER"),
        QStringLiteral("OUTER"),
        QStringLiteral("OVER"),
        QStringLiteral("PARTITION"),
        QStringLiteral("PRECEDING"),
        QStringLiteral("RANGE"),
        QStringLiteral("RIGHT"),
        QStringLiteral("ROW"),
        QStringLiteral("ROWS"),
        QStringLiteral("SELECT"),
        QStringLiteral("SET"),
        QStringLiteral("SOME"),
        QStringLiteral("THEN"),
        QStringLiteral("TRUE"),
        QStringLiteral("UNBOUNDED"),
        QStringLiteral("UNION"),
        QStringLiteral("UPDATE"),
        QStringLiteral("USING"),
        QStringLiteral("VALUES"),
        QStringLiteral("WHEN"),
        QStringLiteral("WHERE"),
        QStringLiteral("WITH"),
        QStringLiteral("FETCH"),
        QStringLiteral("NEXT"),
        QStringLiteral("OFFSET"),
        QStringLiteral("ONLY"),
        QStringLiteral("RETURNING"),
        QStringLiteral("RECURSIVE"),
        QStringLiteral("LIMIT"),
        // DDL, which erpdb's administrator may send through the front
        QStringLiteral("ADD"),
        QStringLiteral("ALTER"),
        QStringLiteral("CHECK"),
        QStringLiteral("COLUMN"),
        QStringLiteral("CONSTRAINT"),
        QStringLiteral("CREATE"),
        QStringLiteral("DROP"),
        QStringLiteral("FOREIGN"),
        QStringLiteral("INDEX"),
        QStringLiteral("KEY"),
        QStringLiteral("PRIMARY"),
        QStringLiteral("REFERENCES"),
        QStringLiteral("TABLE"),
        QStringLiteral("UNIQUE"),
        QStringLiteral("VIEW"),
    };
    return words.contains(word);
}

// Oracle's type names as PostgreSQL declares the same column.
QString pgType(const QString &oracleType)
{
    // Only the type's name is replaced; a length or precision after it stays, so VARCHAR2(30)
    // becomes varchar(30). DATE becomes timestamp(0) because Oracle's DATE carries a time of day
    // to the second, which PostgreSQL's date would drop.
    static const QHash<QString, QString> types = {
        {QStringLiteral("NUMBER"), QStringLiteral("numeric")},
        {QStringLiteral("INTEGER"), QStringLiteral("numeric")},
        {QStringLiteral("INT"), QStringLiteral("numeric")},
        {QStringLiteral("FLOAT"), QStringLiteral("numeric")},
        {QStringLiteral("DECIMAL"), QStringLiteral("numeric")},
        {QStringLiteral("VARCHAR2"), QStringLiteral("varchar")},
        {QStringLiteral("VARCHAR"), QStringLiteral("varchar")},
        {QStringLiteral("CHAR"), QStringLiteral("char")},
        {QStringLiteral("CLOB"), QStringLiteral("text")},
        {QStringLiteral("BLOB"), QStringLiteral("bytea")},
        {QStringLiteral("RAW"), QStringLiteral("bytea")},
        {QStringLiteral("DATE"), QStringLiteral("timestamp(0)")},
        {QStringLiteral("TIMESTAMP"), QStringLiteral("timestamp")},
    };
    // An unknown name gives an empty string, which spellNames takes to mean that the word is no
    // type.
    return types.value(oracleType);
}

bool isLiteral(const Nodes &expr, Token::Kind kind)
{
    // Exactly one ungrouped token counts: 'A' is a literal, while ('A') and 'A' with anything
    // beside it are not.
    return expr.size() == 1 && !expr.front().group && expr.front().tok.kind == kind;
}

bool isNullLiteral(const Nodes &expr)
{
    return expr.size() == 1 && expr.front().isWord("NULL");
}

// Words made by this dialect are spelled in lower case; the lexer folds every unquoted Oracle
// name to upper case, so the two never meet.
bool isDialectWord(const Token &t)
{
    return t.kind == Token::Identifier && t.text != t.text.toUpper();
}

Node raw(const QString &text, const QString &space = QStringLiteral(" "))
{
    return word(text, space);
}

Node quoted(const QString &name, const QString &space = QStringLiteral(" "))
{
    return Node{Token{Token::QuotedIdentifier, name, space}, {}, {}, false};
}

Node stringLiteral(const QString &text, const QString &space = QStringLiteral(" "))
{
    return Node{Token{Token::String, text, space}, {}, {}, false};
}

// f(expr), keeping the blanks that came before expr.
Nodes call(const QString &function, Nodes args)
{
    // The blank moves from the first argument to the function's name, so " x" becomes " f(x)" and
    // not "f( x)".
    QString space = args.empty() ? QString() : args.front().tok.space;
    if (!args.empty())
        args.front().tok.space.clear();
    return {raw(function, space), groupOf(std::move(args), QString())};
}

// ora.text(expr): Oracle's implicit conversion of a value to text. A text literal needs none.
Nodes asText(Nodes expr)
{
    if (isLiteral(expr, Token::String) || isNullLiteral(expr))
        return expr;
    return call(QStringLiteral("ora.text"), std::move(expr));
}

Nodes parenthesised(Nodes expr)
{
    // The group always gets a blank in front, even if the expression had none, so that it cannot
    // run into a keyword placed before it.
    QString space = expr.empty() ? QStringLiteral(" ") : expr.front().tok.space;
    if (!expr.empty())
        expr.front().tok.space.clear();
    return {groupOf(std::move(expr), space.isEmpty() ? QStringLiteral(" ") : space)};
}

void append(Nodes &out, const Nodes &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// DECODE(expr, search1, result1, ... [, default]) as a CASE. Two Nulls match, as in Oracle;
// the result has the type of the first result, so a text first result turns the others into
// text.
Nodes decodeAsCase(std::vector<Nodes> args, const QString &space)
{
    // DECODE(T, 'A', 1, NULL, 2, 3) has six arguments: the loop takes the pairs at 1 and 3 and
    // leaves i at 5, the default. The result is CASE WHEN (T) = ('A') THEN (1) WHEN (T) IS NULL
    // THEN (2) ELSE (3) END.
    if (args.size() < 3)
        throw oracleError(938, "not enough arguments for function");
    // The subject is repeated in each WHEN, so a parameter inside it appears several times and
    // render gives each copy its own marker.
    const Nodes subject = parenthesised(args[0]);
    // Only the form of the first result is looked at: a text literal there turns the others into
    // text, a column does not, whatever its type.
    const bool textResult = isLiteral(args[2], Token::String);
    const auto result = [&](Nodes r) { return textResult ? asText(std::move(r)) : r; };
    Nodes out{raw(QStringLiteral("CASE"), space)};
    size_t i = 1;
    for (; i + 1 < args.size(); i += 2) {
        out.push_back(raw(QStringLiteral("WHEN")));
        append(out, subject);
        if (isNullLiteral(args[i])) {
            out.push_back(raw(QStringLiteral("IS")));
            out.push_back(raw(QStringLiteral("NULL")));
        } else if (isLiteral(args[i], Token::String) || isLiteral(args[i], Token::Number)) {
            out.push_back(op(QStringLiteral("=")));
            append(out, parenthesised(args[i]));
        } else {
            // This search value may turn out to be Null, and = would then give Null instead of
            // matching a Null subject.
            out.push_back(raw(QStringLiteral("IS NOT DISTINCT FROM")));
            append(out, parenthesised(args[i]));
        }
        out.push_back(raw(QStringLiteral("THEN")));
        append(out, parenthesised(result(args[i + 1])));
    }
    // An argument is left over only when a default was given. Without one the CASE has no ELSE and
    // yields Null when nothing matches, as DECODE does.
    if (i < args.size()) {
        out.push_back(raw(QStringLiteral("ELSE")));
        append(out, parenthesised(result(args[i])));
    }
    out.push_back(raw(QStringLiteral("END")));
    return out;
}

// Oracle functions kept as functions of the schema "ora"; `textArgs` marks (bit 0 for the
// first) the arguments Oracle converts to text.
struct FunctionRule
{
    const char *oracle;
    const char *postgres;
    // LPAD's 5 is binary 101: its first and third arguments become text, and the length between
    // them stays as it is. REPLACE's 7 covers all three of its arguments.
    unsigned textArgs;
};

const FunctionRule *functionRule(const QString &name)
{
    static const FunctionRule rules[] = {
        {"ORA_USER", "ora.user_name", 0},
        {"ORA_SYSDATE", "ora.sysdate", 0},
        {"TO_CHAR", "ora.to_char", 0},
        {"TO_NUMBER", "ora.to_number", 0},
        {"TO_DATE", "ora.to_date", 0},
        {"TRUNC", "ora.trunc", 0},
        {"ROUND", "ora.round", 0},
        {"MOD", "ora.mod", 0},
        {"SUBSTR", "ora.substr", 1},
        {"INSTR", "ora.instr", 3},
        {"LENGTH", "ora.length", 1},
        {"LPAD", "ora.lpad", 5},
        {"RPAD", "ora.rpad", 5},
        {"REPLACE", "ora.replace", 7},
        {"TRIM", "ora.trim", 3},
        {"LTRIM", "ora.ltrim", 3},
        {"RTRIM", "ora.rtrim", 3},
        {"ORA_TRIM", "ora.trim", 3},
        {"CONCAT", "ora.concat", 3},
        {"ADD_MONTHS", "ora.add_months", 0},
        {"LAST_DAY", "ora.last_day", 0},
        {"MONTHS_BETWEEN", "ora.months_between", 0},
        {"NEXT_DAY", "ora.next_day", 2},
        {"REMAINDER", "ora.remainder", 0},
        {"TRANSLATE", "ora.translate", 7},
        {"ORA_CAST_NUMBER", "ora.cast_number", 0},
        {"ORA_CAST_TEXT", "ora.cast_text", 1},
        {"UPPER", "upper", 1},
        {"LOWER", "lower", 1},
    };
    static const QHash<QString, const FunctionRule *> byName = [] {
        QHash<QString, const FunctionRule *> map;
        for (const FunctionRule &r : rules)
            map.insert(QString::fromLatin1(r.oracle), &r);
        return map;
    }();
    return byName.value(name);
}

// Expressions of a select list without an alias get the name Oracle gives them (the
// expression's text), as the embedded server does; PostgreSQL would call them "?column?".
QString expressionText(const Nodes &nodes)
{
    QString out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        out += n.tok.space;
        // USER and SYSDATE, which the front made calls of the server's functions
        const bool pseudoColumn = n.isWord("ORA_USER") || n.isWord("ORA_SYSDATE");
        // The prefix ORA_ is four characters long, so ORA_SYSDATE() is named SYSDATE again, and
        // its empty parentheses are skipped with it.
        if (pseudoColumn && i + 1 < nodes.size() && nodes[i + 1].group && nodes[i + 1].kids.empty()) {
            out += n.tok.text.mid(4);
            ++i;
            continue;
        }
        if (n.group)
            out += QLatin1Char('(') + expressionText(n.kids) + n.closeSpace + QLatin1Char(')');
        else
            out += tokenText(n.tok);
    }
    return out;
}

bool isColumnReference(const Nodes &item)
{
    // A reference alternates names and dots, so it has an odd number of nodes: A has one, T.A and
    // T.* have three. Names or a star must stand at the even positions and dots at the odd ones.
    if (item.empty() || item.size() % 2 == 0)
        return false;
    for (size_t i = 0; i < item.size(); ++i)
        if (i % 2 == 0 ? !(item[i].isName() || item[i].isOp("*")) : !item[i].isOp("."))
            return false;
    // A lone word such as NULL has the shape of a column but is syntax, so it still gets an alias.
    const Token &first = item.front().tok;
    return first.kind != Token::Identifier || !isKeyword(first.text);
}

bool hasAlias(const Nodes &item)
{
    if (item.size() < 2)
        return false;
    const Node &last = item.back();
    // In T.A the last name belongs to the reference and is no alias.
    if (!last.isName() || item[item.size() - 2].isOp("."))
        return false;
    // An expression such as CASE ... END closes with a keyword, which does not name it.
    return last.tok.kind == Token::QuotedIdentifier || !isKeyword(last.tok.text);
}

bool endsClause(const Node &n)
{
    // A word inside parentheses is hidden in its group, so a subquery's FROM does not end the
    // outer select list.
    static const QSet<QString> words = {
        QStringLiteral("FROM"),   QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),  QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),  QStringLiteral("FOR"),       QStringLiteral("INTO"),
    };
    return !n.group && n.tok.kind == Token::Identifier && words.contains(n.tok.text);
}

void aliasSelectItems(Nodes &nodes)
{
    // Inner blocks are handled first, so subqueries get their aliases as well.
    for (Node &n : nodes)
        if (n.group)
            aliasSelectItems(n.kids);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWord("SELECT"))
            continue;
        size_t start = i + 1;
        if (start < nodes.size() && (nodes[start].isWord("DISTINCT") || nodes[start].isWord("ALL")))
            ++start;
        // The list runs to the next clause word of the same level, or to the end when there is no
        // FROM.
        size_t end = start;
        while (end < nodes.size() && !endsClause(nodes[end]))
            ++end;
        const Nodes list(nodes.begin() + qsizetype(start), nodes.begin() + qsizetype(end));
        std::vector<Nodes> items = splitAt(list, ",");
        bool changed = false;
        for (Nodes &item : items) {
            if (item.empty() || isColumnReference(item) || hasAlias(item))
                continue;
            const QString name = expressionText(item).trimmed();
            item.push_back(raw(QStringLiteral("AS")));
            // PostgreSQL limits identifiers to 63 bytes, so a long expression gives only its first
            // 63 characters as the name.
            item.push_back(quoted(name.left(63)));
            changed = true;
        }
        if (!changed)
            continue;
        const Nodes rebuilt = joinWith(items, op(QStringLiteral(","), QString()));
        nodes.erase(nodes.begin() + qsizetype(start), nodes.begin() + qsizetype(end));
        nodes.insert(nodes.begin() + qsizetype(start), rebuilt.begin(), rebuilt.end());
        // Moves to the last node of the rebuilt list, whose length has changed. The loop goes on
        // at the clause behind it and so also finds the SELECT after a UNION.
        i = start + rebuilt.size() - 1;
    }
}

bool isSubquery(const Node &n)
{
    // A group that opens with another group counts too, as in ((SELECT ...) UNION (SELECT ...)).
    return n.group && !n.kids.empty() &&
           (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH") || n.kids.front().group);
}

// PostgreSQL 15 wants an alias for every subquery in FROM; Oracle does not.
void aliasFromSubqueries(Nodes &nodes, int &counter)
{
    // The counter is shared by all levels, so no generated name repeats within a statement. Inner
    // subqueries take the lower numbers.
    for (Node &n : nodes)
        if (n.group)
            aliasFromSubqueries(n.kids, counter);
    bool inFrom = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        // FROM is tested first because endsClause also lists it and would switch the flag off.
        if (n.isWord("FROM"))
            inFrom = true;
        else if (endsClause(n) || n.isOp(";"))
            inFrom = false;
        if (!inFrom || !isSubquery(n) || i == 0)
            continue;
        const Node &before = nodes[i - 1];
        // A subquery is a table only behind FROM, a comma or JOIN. One inside a join condition, as
        // in ON X IN (SELECT ...), takes no alias.
        if (!(before.isWord("FROM") || before.isOp(",") || before.isWord("JOIN")))
            continue;
        // An alias may follow directly or after AS. A keyword such as WHERE or ON means that there
        // is none.
        const bool aliased = i + 1 < nodes.size() && nodes[i + 1].isName() &&
                             (nodes[i + 1].tok.kind == Token::QuotedIdentifier ||
                              !isKeyword(nodes[i + 1].tok.text) || nodes[i + 1].isWord("AS"));
        if (!aliased)
            nodes.insert(nodes.begin() + qsizetype(i) + 1,
                         quoted(QStringLiteral("SUBQUERY_%1").arg(++counter)));
    }
}

// The start of the operand that ends just before `end`: a literal, a parameter, a (dotted)
// name, a call or a parenthesised expression.
size_t operandStart(const Nodes &nodes, size_t end)
{
    // Returning `end` itself says that no operand was found; rewriteLike then leaves the left side
    // alone.
    if (end == 0)
        return end;
    size_t i = end - 1;
    // A name before the parentheses makes them a call's arguments, so the operand begins at that
    // name. After a keyword, as in AND (X), the group stands alone.
    if (nodes[i].group && i > 0 && nodes[i - 1].isName() && !isKeyword(nodes[i - 1].tok.text))
        --i; // a call
    else if (nodes[i].group)
        return i;
    if (!nodes[i].isName())
        return i;
    if (nodes[i].tok.kind == Token::Identifier && isKeyword(nodes[i].tok.text))
        return end; // CASE ... END and the like: no operand this rewrite can take apart
    // Walks back over qualifiers two nodes at a time: for T . C ending at 3, i goes from 2 to 0.
    while (i >= 2 && nodes[i - 1].isOp(".") && nodes[i - 2].isName())
        i -= 2;
    return i;
}

// The end of the operand that starts at `i`.
size_t operandEnd(const Nodes &nodes, size_t i)
{
    if (i >= nodes.size())
        return i;
    size_t j = i + 1;
    // Dotted parts come first, then at most one argument list: P.F(X) starting at 0 has its name
    // in nodes 0 to 2 and its group at 3, so the end is 4.
    if (nodes[i].isName()) {
        while (j + 1 < nodes.size() && nodes[j].isOp(".") && nodes[j + 1].isName())
            j += 2;
        if (j < nodes.size() && nodes[j].group)
            ++j;
    }
    return j;
}

// "x LIKE p" compares text in Oracle whatever x is, and knows no escape character unless
// one is given: "ora.text(x) LIKE p ESCAPE ''".
void rewriteLike(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteLike(n.kids);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWord("LIKE"))
            continue;
        // In X NOT LIKE P the left operand ends before NOT, not before LIKE.
        const size_t operatorStart = i > 0 && nodes[i - 1].isWord("NOT") ? i - 1 : i;
        const size_t start = operandStart(nodes, operatorStart);
        if (start < operatorStart &&
            !(operatorStart - start == 1 && nodes[start].tok.kind == Token::String)) {
            Nodes left(nodes.begin() + qsizetype(start), nodes.begin() + qsizetype(operatorStart));
            const Nodes wrapped = asText(std::move(left));
            nodes.erase(nodes.begin() + qsizetype(start), nodes.begin() + qsizetype(operatorStart));
            nodes.insert(nodes.begin() + qsizetype(start), wrapped.begin(), wrapped.end());
            // Finds LIKE again after the left side has changed length. For NOME NOT LIKE 'A%' it
            // was at 2 with the operator starting at 1; ora.text and its group take two nodes, so
            // it is now at 0 + 2 + 1 = 3.
            i = start + wrapped.size() + (i - operatorStart);
        }
        const size_t patternEnd = operandEnd(nodes, i + 1);
        // A pattern with its own ESCAPE keeps it. Elsewhere the empty one is added because
        // PostgreSQL would otherwise treat a backslash in the pattern as an escape.
        if (patternEnd < nodes.size() && nodes[patternEnd].isWord("ESCAPE"))
            continue;
        nodes.insert(nodes.begin() + qsizetype(patternEnd),
                     {raw(QStringLiteral("ESCAPE")), stringLiteral(QString())});
        i = patternEnd + 1;
    }
}

// ROWID: PostgreSQL's address of the row (ctid) as text, which tells the rows of a query apart
// as Oracle's ROWID does; a select list's ROWID keeps the column name ROWID.
void rewriteRowid(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteRowid(n.kids);
    const auto isRowid = [&](size_t i) {
        return nodes[i].isWord("ROWID") &&
               !(i + 1 < nodes.size() && (nodes[i + 1].group || nodes[i + 1].isOp(".")));
    };
    bool inSelectList = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isWord("SELECT"))
            inSelectList = true;
        else if (endsClause(nodes[i]))
            inSelectList = false;
        if (!isRowid(i))
            continue;
        const bool itemAlone =
            inSelectList && (i + 1 == nodes.size() || nodes[i + 1].isOp(",") || endsClause(nodes[i + 1]));
        nodes[i] = raw(QStringLiteral("ctid::text"), nodes[i].tok.space);
        if (itemAlone) {
            nodes.insert(nodes.begin() + qsizetype(i) + 1,
                         {raw(QStringLiteral("AS")), quoted(QStringLiteral("ROWID"))});
            i += 2;
        }
    }
}

// Oracle's set operators have one precedence and apply from the left; PostgreSQL binds
// INTERSECT tighter than UNION and EXCEPT. A chain of more than one is parenthesised from the
// left: "a UNION b INTERSECT c" becomes "(a UNION b) INTERSECT c". An ORDER BY after the last
// branch orders the whole result and stays outside.
void groupSetOperations(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            groupSetOperations(n.kids);
    const auto isSetOperator = [](const Node &n) {
        return n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("EXCEPT") || n.isWord("MINUS");
    };
    std::vector<size_t> operators;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (isSetOperator(nodes[i]))
            operators.push_back(i);
    if (operators.size() < 2 || !(nodes.front().isWord("SELECT") || nodes.front().group))
        return;
    size_t tail = nodes.size(); // where the ORDER BY after the last branch starts
    for (size_t i = operators.back(); i + 1 < nodes.size(); ++i)
        if (nodes[i].isWord("ORDER") && nodes[i + 1].isWord("BY")) {
            tail = i;
            break;
        }
    const Nodes rest(nodes.begin() + qsizetype(tail), nodes.end());
    Nodes acc(nodes.begin(), nodes.begin() + qsizetype(operators[1]));
    for (size_t k = 1; k < operators.size(); ++k) {
        const size_t next = k + 1 < operators.size() ? operators[k + 1] : tail;
        Nodes grouped{groupOf(std::move(acc), QString())};
        grouped.insert(grouped.end(), nodes.begin() + qsizetype(operators[k]),
                       nodes.begin() + qsizetype(next));
        acc = std::move(grouped);
    }
    acc.insert(acc.end(), rest.begin(), rest.end());
    nodes = std::move(acc);
}

// A parameter that only meets IS NULL has no type for PostgreSQL to infer; each occurrence
// has a marker of its own, so this one is read as text.
void typeNullTestedParameters(Nodes &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            typeNullTestedParameters(n.kids);
            continue;
        }
        // The word IS also begins IS NOT NULL, so both tests are covered. :P IS NULL becomes
        // CAST($1 AS text) IS NULL, while another :P in the statement keeps the type its own place
        // gives it.
        if (n.tok.kind == Token::Parameter && i + 1 < nodes.size() && nodes[i + 1].isWord("IS")) {
            const QString space = n.tok.space;
            n.tok.space.clear();
            Nodes cast{raw(QStringLiteral("CAST"), space),
                       groupOf({n, raw(QStringLiteral("AS")), raw(QStringLiteral("text"))}, QString())};
            nodes.erase(nodes.begin() + qsizetype(i));
            nodes.insert(nodes.begin() + qsizetype(i), cast.begin(), cast.end());
            ++i;
        }
    }
}

// The table an INSERT or UPDATE names (after tableName), as schema and table; empty when
// the statement names one the dialect did not name.
bool targetTable(const Nodes &nodes, size_t at, QString &schema, QString &table, size_t &end)
{
    // Expects the three nodes tableName makes: a schema, a dot and a quoted table. Other forms
    // return false, and their values are then left unconverted.
    if (at + 2 >= nodes.size() || !nodes[at + 1].isOp(".") ||
        nodes[at + 2].tok.kind != Token::QuotedIdentifier)
        return false;
    table = nodes[at + 2].tok.text;
    // A session table is written under pg_temp, but its columns are looked up under the schema it
    // is known by in Oracle's names, so that schema is restored here.
    schema = nodes[at].tok.text == QLatin1String("pg_temp") ? sessionTableSchema(table) : nodes[at].tok.text;
    end = at + 3;
    return !schema.isEmpty();
}

// Oracle converts text given to a NUMBER or DATE column with the session's settings ("1,5",
// "15/12/2026"); PostgreSQL would read it with its own. A parameter or a text literal given to
// such a column goes through ora.to_number or ora.to_date, which pass numbers and dates
// through unchanged. A value given to a VARCHAR2(n) or CHAR(n) column is measured in bytes, as
// Oracle measures it (PostgreSQL counts characters), and refused with Oracle's ORA-12899 naming
// the column: ora.sized_text(value, n, '"SCHEMA"."TABLE"."COLUMN"').
Nodes convertedValue(const QString &schema, const QString &table, const QString &column, Nodes value)
{
    if (value.empty())
        return value;
    // Any expression given to a sized text column is wrapped, not just single tokens. A parameter
    // for a column of 30 bytes becomes ora.sized_text(ora.text($1), 30, '...'), and the text
    // conversion comes first so that the size is measured on the final text.
    if (const int size = textColumnSize(schema, table, column); size > 0) {
        // Null has no length to check.
        if (isNullLiteral(value))
            return value;
        // The blank before the value is kept aside and given to the outer function, since asText
        // may have moved it to the inner one.
        const QString space = value.front().tok.space;
        Nodes args = asText(std::move(value));
        args.front().tok.space.clear();
        args.push_back(op(QStringLiteral(","), QString()));
        args.push_back(Node{Token{Token::Number, QString::number(size), QStringLiteral(" ")}, {}, {}, false});
        args.push_back(op(QStringLiteral(","), QString()));
        args.push_back(stringLiteral(quotedName({schema, table, column})));
        return {raw(QStringLiteral("ora.sized_text"), space), groupOf(std::move(args), QString())};
    }
    // For the other columns only a lone parameter or text literal is converted. A longer
    // expression keeps the type it computes.
    if (value.size() != 1 || value.front().group ||
        (value.front().tok.kind != Token::Parameter && value.front().tok.kind != Token::String))
        return value;
    switch (columnKind(schema, table, column)) {
    case ColumnKind::Number:
        return call(QStringLiteral("ora.to_number"), std::move(value));
    case ColumnKind::Date:
        return call(QStringLiteral("ora.to_date"), std::move(value));
    default:
        return value;
    }
}

void convertAssignedValues(Nodes &nodes)
{
    QString schema, table;
    size_t end = 0;
    // For INSERT INTO S.T (...) VALUES (...) the name begins at 2, so `end` is 5, VALUES is at 6
    // and the values are at 7. An INSERT without a column list, or one fed by a SELECT, does not
    // match and stays as it is.
    if (nodes.size() > 2 && nodes[0].isWord("INSERT") && nodes[1].isWord("INTO") &&
        targetTable(nodes, 2, schema, table, end) && end + 2 < nodes.size() && nodes[end].group &&
        nodes[end + 1].isWord("VALUES") && nodes[end + 2].group) {
        const std::vector<Nodes> columns = splitAt(nodes[end].kids, ",");
        std::vector<Nodes> values = splitAt(nodes[end + 2].kids, ",");
        // Values are paired with columns by position, so a different count cannot be matched; the
        // statement goes on unchanged and PostgreSQL reports it.
        if (columns.size() != values.size())
            return;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].size() == 1 && columns[c].front().isName())
                values[c] = convertedValue(schema, table, columns[c].front().tok.text.toUpper(),
                                           std::move(values[c]));
        nodes[end + 2].kids = joinWith(values, op(QStringLiteral(","), QString()));
    } else if (nodes.size() > 1 && nodes[0].isWord("UPDATE") && targetTable(nodes, 1, schema, table, end)) {
        // SET is searched for and not expected directly behind the table, because an alias may
        // stand between them.
        size_t set = end;
        while (set < nodes.size() && !nodes[set].isWord("SET"))
            ++set;
        size_t stop = set;
        // A WHERE inside a subquery is hidden in its group, so this one belongs to the UPDATE.
        while (stop < nodes.size() && !nodes[stop].isWord("WHERE"))
            ++stop;
        if (set >= nodes.size())
            return;
        std::vector<Nodes> assignments =
            splitAt(Nodes(nodes.begin() + qsizetype(set) + 1, nodes.begin() + qsizetype(stop)), ",");
        for (Nodes &a : assignments) {
            // Only the plain form COLUMN = value is converted. A column list set from a subquery
            // has no name in front and is left alone.
            if (a.size() < 3 || !a[0].isName() || !a[1].isOp("="))
                continue;
            const Nodes value =
                convertedValue(schema, table, a[0].tok.text.toUpper(), Nodes(a.begin() + 2, a.end()));
            a.erase(a.begin() + 2, a.end());
            append(a, value);
        }
        const Nodes rebuilt = joinWith(assignments, op(QStringLiteral(","), QString()));
        nodes.erase(nodes.begin() + qsizetype(set) + 1, nodes.begin() + qsizetype(stop));
        nodes.insert(nodes.begin() + qsizetype(set) + 1, rebuilt.begin(), rebuilt.end());
    }
}

// Names, functions and types as PostgreSQL spells them (see the class comment).
void spellNames(Nodes &nodes, bool ddl, bool castGroup)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            spellNames(n.kids, ddl, i > 0 && nodes[i - 1].isWord("CAST"));
            continue;
        }
        if (n.tok.kind != Token::Identifier || isDialectWord(n.tok))
            continue;
        const QString name = n.tok.text;
        const bool afterDot = i > 0 && nodes[i - 1].isOp(".");
        const bool beforeDot = i + 1 < nodes.size() && nodes[i + 1].isOp(".");
        const bool beforeGroup = i + 1 < nodes.size() && nodes[i + 1].group;

        if (!afterDot && (ddl || (castGroup && i > 0 && nodes[i - 1].isWord("AS"))) &&
            !pgType(name).isEmpty()) {
            n.tok.text = pgType(name); // NUMBER(10, 2) is numeric(10, 2)
            continue;
        }
        const bool namesTable = i > 0 && (nodes[i - 1].isWord("INTO") || nodes[i - 1].isWord("TABLE") ||
                                          nodes[i - 1].isWord("ON") || nodes[i - 1].isWord("REFERENCES"));
        if (!afterDot && beforeGroup && !isKeyword(name) && !namesTable) {
            // The arguments are spelled here, once: the loop steps over them (spelling them
            // again at each level would double the work with each nested call).
            Node &args = nodes[i + 1];
            spellNames(args.kids, ddl, false);
            std::vector<Nodes> list = splitAt(args.kids, ",");
            Nodes replacement;
            if (name == QLatin1String("NVL") && list.size() == 2) {
                n.tok.text = QStringLiteral("COALESCE");
                ++i;
                continue;
            } else if (name == QLatin1String("NVL2") && list.size() == 3) {
                replacement = {raw(QStringLiteral("CASE"), n.tok.space), raw(QStringLiteral("WHEN"))};
                append(replacement, parenthesised(list[0]));
                replacement.push_back(raw(QStringLiteral("IS NOT NULL THEN")));
                append(replacement, parenthesised(list[1]));
                replacement.push_back(raw(QStringLiteral("ELSE")));
                append(replacement, parenthesised(list[2]));
                replacement.push_back(raw(QStringLiteral("END")));
            } else if (name == QLatin1String("DECODE")) {
                replacement = decodeAsCase(std::move(list), n.tok.space);
            } else if (name == QLatin1String("ORA_LISTAGG") && list.size() >= 2) {
                // The ordered aggregate string_agg, Null for '' and ORA-01489 beyond 4,000 bytes.
                Nodes agg = asText(list[0]);
                agg.front().tok.space.clear();
                agg.push_back(op(QStringLiteral(","), QString()));
                append(agg, isNullLiteral(list[1]) ? Nodes{stringLiteral(QString())} : list[1]);
                for (size_t k = 2; k + 1 < list.size(); k += 2) {
                    agg.push_back(raw(k == 2 ? QStringLiteral("ORDER BY") : QStringLiteral(",")));
                    append(agg, parenthesised(list[k]));
                    const bool descending =
                        list[k + 1].size() == 1 && list[k + 1].front().tok.text == QLatin1String("D");
                    agg.push_back(raw(descending ? QStringLiteral("DESC NULLS FIRST")
                                                 : QStringLiteral("ASC NULLS LAST")));
                }
                Nodes inner{raw(QStringLiteral("string_agg"), QString()), groupOf(std::move(agg), QString())};
                replacement = call(QStringLiteral("ora.concatenated"),
                                   {raw(QStringLiteral("nullif"), QString()),
                                    groupOf({groupOf(std::move(inner), QString()),
                                             op(QStringLiteral(","), QString()), stringLiteral(QString())},
                                            QString())});
                replacement.front().tok.space = n.tok.space;
            } else if ((name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) &&
                       !list.empty()) {
                // Oracle's are Null when any argument is; PostgreSQL's skip Nulls.
                replacement = {raw(QStringLiteral("CASE"), n.tok.space), raw(QStringLiteral("WHEN"))};
                append(replacement, call(QStringLiteral("num_nulls"), args.kids));
                replacement[2].tok.space = QStringLiteral(" ");
                replacement.push_back(raw(QStringLiteral("> 0 THEN NULL ELSE")));
                replacement.push_back(raw(name));
                replacement.push_back(args);
                replacement.back().tok.space.clear();
                replacement.push_back(raw(QStringLiteral("END")));
            } else if (const FunctionRule *rule = functionRule(name)) {
                if (name == QLatin1String("CONCAT") && list.size() != 2)
                    throw oracleError(909, "invalid number of arguments");
                for (size_t a = 0; a < list.size() && a < 32; ++a)
                    if (rule->textArgs & (1u << a))
                        list[a] = asText(std::move(list[a]));
                args.kids = joinWith(list, op(QStringLiteral(","), QString()));
                n.tok.text = QString::fromLatin1(rule->postgres);
                ++i;
                continue;
            } else {
                ++i;
                continue; // COUNT, SUM, MAX, COALESCE and the like: PostgreSQL's own
            }
            const QString space = n.tok.space;
            nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(i) + 2);
            replacement = parenthesised(std::move(replacement));
            replacement.front().tok.space = space;
            nodes.insert(nodes.begin() + qsizetype(i), replacement.begin(), replacement.end());
            continue;
        }
        if (!afterDot && isKeyword(name))
            continue;
        if (!afterDot && !beforeDot && name == QLatin1String("DUAL")) {
            const QString space = n.tok.space;
            const Nodes dual{raw(QStringLiteral("ora"), space), op(QStringLiteral("."), QString()),
                             quoted(QStringLiteral("DUAL"), QString())};
            nodes.erase(nodes.begin() + qsizetype(i));
            nodes.insert(nodes.begin() + qsizetype(i), dual.begin(), dual.end());
            i += 2;
            continue;
        }
        n.tok.kind = Token::QuotedIdentifier;
    }
}

// Rows that the statement's ORDER BY leaves tied come in an order of the server's choosing,
// which differs between backends (the embedded server leaves them as its grouping sorted
// them). The top level's ORDER BY is completed with the select list's columns in order, so
// that the report lists tied rows (two rates of one agent and price table) as the embedded
// server does, whatever plan PostgreSQL picks.
void breakTies(Nodes &nodes)
{
    // Only a statement that begins with SELECT is completed. There is no descent into groups, so
    // subqueries and the ORDER BY of a window function keep their own order.
    if (nodes.empty() || !nodes.front().isWord("SELECT"))
        return;
    size_t start = 1;
    if (start < nodes.size() && (nodes[start].isWord("DISTINCT") || nodes[start].isWord("ALL")))
        ++start;
    size_t end = start;
    while (end < nodes.size() && !endsClause(nodes[end]))
        ++end;
    const std::vector<Nodes> items =
        splitAt(Nodes(nodes.begin() + qsizetype(start), nodes.begin() + qsizetype(end)), ",");
    // A star stands for an unknown number of columns, so the positions of the list cannot be
    // counted and the order is left as written.
    for (const Nodes &item : items)
        if (item.empty() || item.back().isOp("*"))
            return;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("ORDER") || !nodes[i + 1].isWord("BY"))
            continue;
        size_t stop = i + 2;
        // The additions go before FOR UPDATE or a closing semicolon.
        while (stop < nodes.size() && !nodes[stop].isWord("FOR") && !nodes[stop].isOp(";"))
            ++stop;
        Nodes extra;
        // Positions are used instead of repeated expressions: SELECT A, B ... ORDER BY B becomes
        // ORDER BY B, 1, 2. Sorting by B again changes nothing, and positions are also allowed
        // with DISTINCT.
        for (size_t k = 1; k <= items.size(); ++k) {
            extra.push_back(op(QStringLiteral(","), QString()));
            extra.push_back(
                Node{Token{Token::Number, QString::number(k), QStringLiteral(" ")}, {}, {}, false});
        }
        nodes.insert(nodes.begin() + qsizetype(stop), extra.begin(), extra.end());
        return;
    }
}

} // namespace

bool isSessionTable(const QString &schema, const QString &table)
{
    // The schema must match too: a table elsewhere that shares a session table's name is an
    // ordinary one.
    return sessionTableSchema(table) == schema;
}

const PostgresDialect &PostgresDialect::instance()
{
    // Built on first use, once even when several threads arrive together.
    static const PostgresDialect dialect;
    return dialect;
}

const Catalog &PostgresDialect::catalog() const
{
    return postgresCatalog();
}

// ROWNUM's count, negative for every row: PostgreSQL refuses a negative LIMIT and takes Null
// for every row, so the clause is "LIMIT nullif(greatest(count, -1), -1)".
Nodes PostgresDialect::rowLimit(Nodes count) const
{
    count.front().tok.space.clear();
    Nodes args{groupOf(std::move(count), QString()), op(QStringLiteral(","), QString()),
               Node{Token{Token::Number, QStringLiteral("-1"), QStringLiteral(" ")}, {}, {}, false}};
    Nodes greatest{raw(QStringLiteral("greatest"), QString()), groupOf(std::move(args), QString())};
    greatest.push_back(op(QStringLiteral(","), QString()));
    greatest.push_back(Node{Token{Token::Number, QStringLiteral("-1"), QStringLiteral(" ")}, {}, {}, false});
    return {raw(QStringLiteral("LIMIT")), raw(QStringLiteral("nullif")),
            groupOf(std::move(greatest), QString())};
}

Nodes PostgresDialect::tableName(const QString &schema, const QString &table, const QString &space) const
{
    // pg_temp is PostgreSQL's name for the session's own temporary schema. It is left unquoted in
    // lower case, so spellNames passes over it, and targetTable recognises it by this spelling.
    if (isSessionTable(schema, table))
        return {raw(QStringLiteral("pg_temp"), space), op(QStringLiteral("."), QString()),
                quoted(table, QString())};
    return {quoted(schema, space), op(QStringLiteral("."), QString()), quoted(table, QString())};
}

QString PostgresDialect::render(const Nodes &nodes, QStringList &params) const
{
    // One marker per occurrence: each takes the type its own place asks for.
    QString out;
    for (const Node &n : nodes) {
        out += n.tok.space;
        // Two signs that Oracle read apart stay apart: "->" is an operator of PostgreSQL's,
        // "--" and "/*" start comments.
        if (n.tok.space.isEmpty() && !n.group && n.tok.kind == Token::Operator && !out.isEmpty() &&
            ((out.back() == QLatin1Char('-') &&
              (n.tok.text.startsWith(QLatin1Char('-')) || n.tok.text.startsWith(QLatin1Char('>')))) ||
             (out.back() == QLatin1Char('/') && n.tok.text.startsWith(QLatin1Char('*')))))
            out += QLatin1Char(' ');
        if (n.group) {
            out += QLatin1Char('(') + render(n.kids, params) + n.closeSpace + QLatin1Char(')');
        } else if (n.tok.kind == Token::Parameter) {
            params << n.tok.text.toUpper();
            out += QLatin1Char('$') + QString::number(params.size());
        } else if (n.tok.kind == Token::Substitution) {
            // "&1" is a substitution variable of SQL*Plus, which sends the server no such text:
            // the server reads '&' as a character no SQL has.
            throw oracleError(911, "invalid character");
        } else {
            out += tokenText(n.tok);
        }
    }
    return out;
}

namespace {

// Whether two expressions are the same tokens, whatever the blanks between them.
bool sameExpression(const Nodes &a, const Nodes &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].group != b[i].group)
            return false;
        if (a[i].group ? !sameExpression(a[i].kids, b[i].kids)
                       : a[i].tok.kind != b[i].tok.kind || a[i].tok.text != b[i].tok.text)
            return false;
    }
    return true;
}

// A column, or NVL/COALESCE of such values: an expression that gives the same value each time
// it is read in one row, and whose text holds no operator that could bind across an "=".
bool isPlainValue(const Nodes &expr)
{
    if (isColumnReference(expr))
        return !expr.front().isOp("*");
    if (expr.size() != 2 || !expr[1].group || !(expr[0].isWord("NVL") || expr[0].isWord("COALESCE")))
        return false;
    const std::vector<Nodes> args = splitAt(expr[1].kids, ",");
    for (const Nodes &arg : args)
        if (!isPlainValue(arg))
            return false;
    return !args.empty();
}

// A FROM list of more items than PostgreSQL's join_collapse_limit (8) is planned as one join
// problem, whose exhaustive search grows with the number of items: the commission report's
// eleven items took 18 ms to plan at every run, longer than running it on a small database.
// Written as a chain of CROSS JOINs with the conditions left in WHERE, the same statement is
// planned as a problem of its first eight relations and one of that result with the rest,
// each searched in full: 4 to 5 ms. The order only decides which items meet in the first
// problem; the result is the same in any order, every condition staying where it was and inner
// joins commuting. The chain starts at the item with the most conditions of its own (the
// report's orders, by company and period), then takes the items joined to what it has, in
// this order of preference: subqueries (which narrow, as the user's teams do), tables joined
// on their whole primary key that other conditions also read (the agent, whose employee
// record decides what the user sees), other tables (items of orders and invoices), and last
// the tables read only through their primary key (names of clients, products, regions). Items
// with an explicit JOIN (an outer join beside its partner) stay whole, in parentheses.
constexpr size_t joinCollapseLimit = 8;

struct FromItem
{
    Nodes nodes;
    QStringList aliases;   // every table of the item, by alias (upper case)
    QString schema, table; // its first table, when it is an ERP table
    bool subquery = false; // its first element is a subquery
    bool hasJoin = false;  // an explicit JOIN inside
};

// The aliases of a FROM item, the first table and whether it is a subquery; false when the
// item has a form not taken here.
bool parseFromItem(FromItem &item)
{
    const Nodes &n = item.nodes;
    size_t i = 0;
    bool first = true;
    while (i < n.size()) {
        QString alias;
        if (n[i].group) {
            if (!isSubquery(n[i]))
                return false;
            if (first)
                item.subquery = true;
            ++i;
        } else if (n[i].isName()) {
            size_t end = i;
            const QStringList parts = dottedName(n, i, end);
            if (parts.isEmpty() || parts.size() > 2 || end == i)
                return false;
            if (end < n.size() && n[end].group) // a table function
                return false;
            alias = parts.last().toUpper();
            if (first && parts.size() == 2) {
                item.schema = parts[0].toUpper();
                item.table = parts[1].toUpper();
            }
            i = end;
        } else {
            return false;
        }
        if (i < n.size() && n[i].isWord("AS"))
            ++i;
        if (i < n.size() && n[i].isName() &&
            (n[i].tok.kind == Token::QuotedIdentifier || !isKeyword(n[i].tok.text)))
            alias = n[i++].tok.text.toUpper();
        if (alias.isEmpty())
            return false;
        item.aliases << alias;
        first = false;
        // What follows: nothing, or [LEFT|RIGHT|FULL|INNER|CROSS] [OUTER] JOIN item [ON ...].
        while (i < n.size() && !n[i].isWord("JOIN"))
            ++i;
        if (i == n.size())
            break;
        item.hasJoin = true;
        ++i;
    }
    return !item.aliases.isEmpty();
}

// The aliases a condition reads columns of ("PD" of PD.DATA_FATURAMENTO), subqueries left out:
// their names are their own.
void collectQualifiers(const Nodes &nodes, QSet<QString> &out)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group) {
            if (!isSubquery(nodes[i]))
                collectQualifiers(nodes[i].kids, out);
            continue;
        }
        if (nodes[i].isName() && i + 2 < nodes.size() && nodes[i + 1].isOp(".") && nodes[i + 2].isName() &&
            (i == 0 || !nodes[i - 1].isOp(".")))
            out.insert(nodes[i].tok.text.toUpper());
    }
}

// Whether `item` is joined on its whole primary key to what the chain `have` already holds
// ("TP.SEQUENCIAL_TABELA_PRECO = NVL(IP.x, PD.y)": one row of it for each row of the chain), and
// whether nothing but such equalities reads it.
void classifyLookup(const FromItem &item, const std::vector<Nodes> &conditions,
                    const std::vector<QSet<QString>> &qualifiers, const QSet<QString> &have, bool &lookup,
                    bool &pure)
{
    lookup = pure = false;
    if (item.subquery || item.table.isEmpty())
        return;
    const QStringList key = primaryKeyColumns(item.schema, item.table);
    if (key.isEmpty())
        return;
    const QSet<QString> own(item.aliases.begin(), item.aliases.end());
    const QString alias = item.aliases.front();
    QSet<QString> joined;
    bool readOtherwise = false;
    for (size_t c = 0; c < conditions.size(); ++c) {
        if (!qualifiers[c].intersects(own))
            continue;
        const Nodes &cond = conditions[c];
        bool keyEquality = false;
        // ALIAS . COLUMN = expression, or expression = ALIAS . COLUMN
        for (size_t eq = 0; eq < cond.size() && !keyEquality; ++eq) {
            if (!cond[eq].isOp("="))
                continue;
            const Nodes left(cond.begin(), cond.begin() + qsizetype(eq));
            const Nodes right(cond.begin() + qsizetype(eq) + 1, cond.end());
            for (const auto &[column, value] : {std::pair{left, right}, std::pair{right, left}}) {
                if (column.size() != 3 || !column[0].isName() || !column[1].isOp(".") ||
                    !column[2].isName() || column[0].tok.text.toUpper() != alias ||
                    !key.contains(column[2].tok.text.toUpper()))
                    continue;
                QSet<QString> read;
                collectQualifiers(value, read);
                if (!read.isEmpty() && !read.intersects(own)) {
                    keyEquality = true;
                    if (have.contains(read))
                        joined.insert(column[2].tok.text.toUpper());
                    break;
                }
            }
        }
        readOtherwise = readOtherwise || !keyEquality;
    }
    lookup = joined.size() == qsizetype(key.size());
    pure = lookup && !readOtherwise;
}

// Whether every condition that joins `item` to the chain `have` compares a column of its
// primary key other than the first (ITEM_SAIDA_PRODUTO by product alone, without its invoice):
// such a column names another thing (the product) that many rows share, so joined that way
// first the planner may pair every item of an invoice with every item of the same product.
bool joinedOnlyByTrailingKey(const FromItem &item, const std::vector<Nodes> &conditions,
                             const std::vector<QSet<QString>> &qualifiers, const QSet<QString> &have)
{
    if (item.subquery || item.table.isEmpty())
        return false;
    const QStringList key = primaryKeyColumns(item.schema, item.table);
    if (key.size() < 2)
        return false;
    const QSet<QString> own(item.aliases.begin(), item.aliases.end());
    const QString alias = item.aliases.front();
    for (size_t c = 0; c < conditions.size(); ++c) {
        const QSet<QString> &q = qualifiers[c];
        if (!q.intersects(own) || !q.intersects(have) || !(have + own).contains(q))
            continue;
        const Nodes &cond = conditions[c];
        bool trailing = false;
        for (size_t eq = 0; eq < cond.size() && !trailing; ++eq) {
            if (!cond[eq].isOp("="))
                continue;
            for (const auto &column : {Nodes(cond.begin(), cond.begin() + qsizetype(eq)),
                                       Nodes(cond.begin() + qsizetype(eq) + 1, cond.end())})
                trailing = trailing || (column.size() == 3 && column[0].isName() && column[1].isOp(".") &&
                                        column[2].isName() && column[0].tok.text.toUpper() == alias &&
                                        key.indexOf(column[2].tok.text.toUpper()) > 0);
        }
        if (!trailing)
            return false;
    }
    return true;
}

// The order of the chain for the FROM items `items` of a block with the WHERE conjuncts
// `conditions` (indexes into items).
std::vector<size_t> joinOrder(const std::vector<FromItem> &items, const std::vector<Nodes> &conditions)
{
    std::vector<QSet<QString>> qualifiers;
    for (const Nodes &c : conditions) {
        QSet<QString> q;
        collectQualifiers(c, q);
        qualifiers.push_back(std::move(q));
    }
    const auto aliasesOf = [&](size_t k) {
        return QSet<QString>(items[k].aliases.begin(), items[k].aliases.end());
    };
    size_t root = 0;
    int rootFilters = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        const QSet<QString> own = aliasesOf(k);
        int filters = 0;
        for (const QSet<QString> &q : qualifiers)
            filters += !q.isEmpty() && own.contains(q) ? 1 : 0;
        if (filters > rootFilters) {
            rootFilters = filters;
            root = k;
        }
    }
    std::vector<size_t> order{root};
    std::vector<bool> placed(items.size(), false);
    placed[root] = true;
    QSet<QString> have = aliasesOf(root);
    while (order.size() < items.size()) {
        // 0 a subquery, 1 a lookup that other conditions read too, 2 any other table, 3 a
        // table read only through its primary key, 4 one joined only by a later column of its
        // key
        size_t best = items.size();
        int bestRank = 5;
        for (size_t k = 0; k < items.size(); ++k) {
            if (placed[k])
                continue;
            const QSet<QString> own = aliasesOf(k);
            bool connected = false;
            for (const QSet<QString> &q : qualifiers)
                connected =
                    connected || (q.intersects(own) && q.intersects(have) && (have + own).contains(q));
            if (!connected)
                continue;
            bool lookup = false, pure = false;
            classifyLookup(items[k], conditions, qualifiers, have, lookup, pure);
            const int rank = joinedOnlyByTrailingKey(items[k], conditions, qualifiers, have) ? 4
                             : items[k].subquery                                             ? 0
                             : pure                                                          ? 3
                             : lookup                                                        ? 1
                                                                                             : 2;
            if (rank < bestRank) {
                best = k;
                bestRank = rank;
            }
        }
        if (best == items.size()) // nothing joined to what the chain has: the next item as written
            best = size_t(std::find(placed.begin(), placed.end(), false) - placed.begin());
        placed[best] = true;
        have += aliasesOf(best);
        order.push_back(best);
    }
    return order;
}

void explicitJoinTrees(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            explicitJoinTrees(n.kids);
    for (size_t s = 0; s < nodes.size(); ++s) {
        if (!nodes[s].isWord("SELECT"))
            continue;
        size_t from = s + 1;
        while (from < nodes.size() && !endsClause(nodes[from]) && !nodes[from].isOp(";"))
            ++from;
        if (from == nodes.size() || !nodes[from].isWord("FROM"))
            continue;
        size_t where = from + 1;
        while (where < nodes.size() && !endsClause(nodes[where]) && !nodes[where].isOp(";"))
            ++where;
        if (where == nodes.size() || !nodes[where].isWord("WHERE"))
            continue;
        size_t end = where + 1;
        while (end < nodes.size() && !endsClause(nodes[end]) && !nodes[end].isOp(";"))
            ++end;
        std::vector<FromItem> items;
        bool usable = true;
        for (Nodes &part :
             splitAt(Nodes(nodes.begin() + qsizetype(from) + 1, nodes.begin() + qsizetype(where)), ",")) {
            FromItem item;
            item.nodes = std::move(part);
            usable = usable && !item.nodes.empty() && parseFromItem(item);
            items.push_back(std::move(item));
        }
        QSet<QString> aliases; // an alias given twice is Oracle's ORA-00918 to tell, not ours
        for (const FromItem &item : items)
            for (const QString &alias : item.aliases) {
                usable = usable && !aliases.contains(alias);
                aliases.insert(alias);
            }
        if (!usable || items.size() <= joinCollapseLimit)
            continue;
        const std::vector<Nodes> conditions =
            conjunctsOf(Nodes(nodes.begin() + qsizetype(where) + 1, nodes.begin() + qsizetype(end)));
        const std::vector<size_t> order = joinOrder(items, conditions);
        Nodes chain;
        for (size_t k : order) {
            Nodes item = items[k].nodes;
            item.front().tok.space = QStringLiteral(" ");
            if (!chain.empty()) {
                chain.push_back(raw(QStringLiteral("CROSS"), QStringLiteral("\n ")));
                chain.push_back(raw(QStringLiteral("JOIN")));
            }
            if (items[k].hasJoin) {
                item.front().tok.space.clear();
                chain.push_back(groupOf(std::move(item)));
            } else
                append(chain, item);
        }
        nodes.erase(nodes.begin() + qsizetype(from) + 1, nodes.begin() + qsizetype(where));
        nodes.insert(nodes.begin() + qsizetype(from) + 1, chain.begin(), chain.end());
        s = from;
    }
}

// The commission report narrows its rows with self-comparisons such as
//   pd.codigo_representante = DECODE(:agente, 0, pd.codigo_representante, :agente)
// i.e. a = CASE WHEN c THEN a ELSE b END, "every agent unless one is asked for". PostgreSQL
// cannot estimate how many rows that keeps, guesses far too few and picks nested loops for a
// whole month. Written as CASE WHEN c THEN a IS NOT NULL ELSE a = b END it estimates each arm.
//
// The two are not equal as values under SQL's three-valued logic: when c holds and a is Null,
// a = a is Null where a IS NOT NULL is false. Everywhere else they agree (when c holds and a is
// not Null both are true, a being a column or NVL of columns, the same value each time it is
// read; when c is false or Null both are a = b). A WHERE clause keeps a row only where the
// whole condition is true, and an AND of conjuncts is true only where each is true, so Null
// and false are the same to a conjunct of the WHERE's top-level AND chain: only there is the
// comparison rewritten, never under OR, NOT, a CASE or a select list, where Null and false
// differ. The rewritten form goes back through DECODE, so it becomes the same CASE as any
// other DECODE: DECODE(c's subject, c's search, a IS NOT NULL, a = b).
void estimableSelfCompares(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            estimableSelfCompares(n.kids);
    for (size_t w = 0; w < nodes.size(); ++w) {
        if (!nodes[w].isWord("WHERE"))
            continue;
        size_t end = w + 1;
        bool hasOr = false;
        while (end < nodes.size() && !endsClause(nodes[end]))
            hasOr = nodes[end++].isWord("OR") || hasOr;
        if (hasOr) { // AND binds tighter: the conjuncts split at AND would sit under the OR
            w = end;
            continue;
        }
        // The conjuncts of the clause: split at its top-level AND, except the AND of a BETWEEN.
        size_t begin = w + 1;
        bool inBetween = false;
        for (size_t i = w + 1; i <= end; ++i) {
            if (i < end && nodes[i].isWord("BETWEEN")) {
                inBetween = true;
                continue;
            }
            if (i < end && nodes[i].isWord("AND") && inBetween) {
                inBetween = false;
                continue;
            }
            if (i < end && !nodes[i].isWord("AND"))
                continue;
            // [begin, i) is one conjunct: a = DECODE(s, k, a, b) and nothing else.
            const size_t eq = i >= begin + 4 ? i - 3 : begin;
            if (i >= begin + 4 && nodes[eq].isOp("=") && nodes[eq + 1].isWord("DECODE") &&
                nodes[eq + 2].group) {
                const Nodes left(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(eq));
                std::vector<Nodes> args = splitAt(nodes[eq + 2].kids, ",");
                if (args.size() == 4 && isPlainValue(left) && sameExpression(left, args[2])) {
                    const QString space = left.front().tok.space;
                    Nodes value = left;
                    value.front().tok.space = QStringLiteral(" ");
                    Nodes notNull = value;
                    notNull.push_back(raw(QStringLiteral("IS")));
                    notNull.push_back(raw(QStringLiteral("NOT")));
                    notNull.push_back(raw(QStringLiteral("NULL")));
                    Nodes equal = value;
                    equal.push_back(op(QStringLiteral("=")));
                    append(equal, args[3]);
                    args[2] = std::move(notNull);
                    args[3] = std::move(equal);
                    Nodes replacement{raw(QStringLiteral("DECODE"), space),
                                      groupOf(joinWith(args, op(QStringLiteral(","), QString())), QString())};
                    nodes.erase(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(i));
                    nodes.insert(nodes.begin() + qsizetype(begin), replacement.begin(), replacement.end());
                    end -= (i - begin) - replacement.size();
                    i = begin + replacement.size();
                }
            }
            begin = i + 1;
        }
        w = end;
    }
}

} // namespace

void PostgresDialect::rewrite(Nodes &nodes) const
{
    const bool ddl = !nodes.empty() && (nodes.front().isWord("CREATE") || nodes.front().isWord("ALTER"));
    groupSetOperations(nodes);
    aliasSelectItems(nodes);
    rewriteRowid(nodes);
    rewriteOperators(nodes);
    int subqueries = 0;
    aliasFromSubqueries(nodes, subqueries);
    convertAssignedValues(nodes);
    rewriteLike(nodes);
    typeNullTestedParameters(nodes);
    breakTies(nodes);
    estimableSelfCompares(nodes); // before spellNames, which makes DECODE a CASE
    explicitJoinTrees(nodes);
    spellNames(nodes, ddl, false);
    rewriteSessionTables(nodes); // last: it reads the statement as PostgreSQL spells it
}

} // namespace server::postgres
