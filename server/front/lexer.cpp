// SPDX-License-Identifier: MIT
#include "lexer.h"

#include "oraerror.h"

namespace server {
namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    QString space;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](Token::Kind kind, QString text) {
        tokens.push_back(Token{kind, std::move(text), std::move(space), {}});
        space.clear();
    };

    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            space += c;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            space += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            space += QLatin1Char(' ');
        } else if (c == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    throw oracleError(1756, "quoted string not properly terminated");
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += sql[i++];
            }
            push(Token::String, value);
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                throw oracleError(1740, "missing double quote in identifier");
            if (end == i + 1)
                throw oracleError(1741, "illegal zero-length identifier");
            push(Token::QuotedIdentifier, sql.mid(i + 1, end - i - 1).toString());
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == QLatin1Char('.') && !(i + 1 < n && sql[i + 1] == QLatin1Char('.'))) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(Token::Number, sql.mid(start, i - start).toString());
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n &&
                   sql[i + 1] == QLatin1Char('\'')) {
            // Alternative quoting, q'[it's]': the text between a delimiter and its closing
            // match ([ ], { }, ( ), < >, or the same character again) followed by a quote.
            const QChar open = sql[i + 2];
            const QChar close = open == QLatin1Char('[')   ? QLatin1Char(']')
                                : open == QLatin1Char('{') ? QLatin1Char('}')
                                : open == QLatin1Char('(') ? QLatin1Char(')')
                                : open == QLatin1Char('<') ? QLatin1Char('>')
                                                           : open;
            if (open.isSpace() || open == QLatin1Char('\''))
                throw oracleError(1756, "quoted string not properly terminated");
            qsizetype end = i + 3;
            while (end + 1 < n && !(sql[end] == close && sql[end + 1] == QLatin1Char('\'')))
                ++end;
            if (end + 1 >= n)
                throw oracleError(1756, "quoted string not properly terminated");
            push(Token::String, sql.mid(i + 3, end - i - 3).toString());
            i = end + 2;
        } else if (isIdentifierStart(c)) {
            const qsizetype start = i;
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            const QString typed = sql.mid(start, i - start).toString();
            push(Token::Identifier, typed.toUpper());
            tokens.back().raw = typed;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (isIdentifierPart(sql[i + 1]) || sql[i + 1] == QLatin1Char('"'))) {
            ++i;
            if (sql[i] == QLatin1Char('"')) {
                const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
                if (end < 0)
                    throw oracleError(1740, "missing double quote in identifier");
                push(Token::Parameter, sql.mid(i + 1, end - i - 1).toString());
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < n && isIdentifierPart(sql[i]))
                    ++i;
                push(Token::Parameter, sql.mid(start, i - start).toString());
            }
        } else if (c == QLatin1Char('&') && i + 1 < n && sql[i + 1].isDigit()) {
            const qsizetype start = ++i;
            while (i < n && sql[i].isDigit())
                ++i;
            push(Token::Substitution, sql.mid(start, i - start).toString());
        } else {
            static const char *const twoChar[] = {"||", "<>", "!=", "^=", "<=", ">=", ":="};
            QString op(c);
            if (i + 1 < n) {
                const QString pair = sql.mid(i, 2).toString();
                for (const char *t : twoChar)
                    if (pair == QLatin1String(t))
                        op = pair;
            }
            if (op.size() == 1 && !QStringLiteral("(),;.+-*/=<>%@").contains(c))
                throw oracleError(911, "invalid character");
            i += op.size();
            if (op == QLatin1String("!=") || op == QLatin1String("^="))
                op = QStringLiteral("<>");
            push(Token::Operator, op);
        }
    }
    return tokens;
}

QString tokenText(const Token &t)
{
    switch (t.kind) {
    case Token::QuotedIdentifier:
        return QLatin1Char('"') + QString(t.text).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    case Token::String:
        return QLatin1Char('\'') + QString(t.text).replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    case Token::Parameter:
        return QLatin1Char(':') + t.text;
    case Token::Substitution:
        return QLatin1Char('&') + t.text;
    default:
        return t.text;
    }
}

QString joinTokens(const std::vector<Token> &tokens)
{
    QString out;
    for (const Token &t : tokens)
        out += t.space + tokenText(t);
    return out;
}

} // namespace server
