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

// Reads an Oracle SQL text from left to right, one token at a time; each read*() starts at
// the token's first character and leaves `i` after its last.
class Lexer
{
public:
    explicit Lexer(QStringView sql) : m_sql(sql), m_n(sql.size()) {}

    std::vector<Token> run()
    {
        while (i < m_n) {
            const QChar c = m_sql[i];
            if (c.isSpace()) {
                m_space += c;
                ++i;
            } else if (startsWith(u"--") || startsWith(u"/*")) {
                skipComment();
            } else if (c == QLatin1Char('\'')) {
                readString();
            } else if (c == QLatin1Char('"')) {
                push(Token::QuotedIdentifier, quotedName(i));
            } else if (c.isDigit() || (c == QLatin1Char('.') && isDigitAt(i + 1))) {
                readNumber();
            } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < m_n &&
                       m_sql[i + 1] == QLatin1Char('\'')) {
                readAlternativeQuote();
            } else if (isIdentifierStart(c)) {
                readWord();
            } else if (c == QLatin1Char(':') && i + 1 < m_n &&
                       (isIdentifierPart(m_sql[i + 1]) || m_sql[i + 1] == QLatin1Char('"'))) {
                readParameter();
            } else if (c == QLatin1Char('&') && isDigitAt(i + 1)) {
                ++i;
                push(Token::Substitution, digits());
            } else {
                readOperator();
            }
        }
        return std::move(m_tokens);
    }

private:
    bool startsWith(QStringView text) const { return m_sql.mid(i).startsWith(text); }
    bool isDigitAt(qsizetype k) const { return k < m_n && m_sql[k].isDigit(); }

    void push(Token::Kind kind, QString text)
    {
        m_tokens.push_back(Token{kind, std::move(text), std::move(m_space), {}});
        m_space.clear();
    }

    void skipDigits()
    {
        while (isDigitAt(i))
            ++i;
    }

    // The digits from i on.
    QString digits()
    {
        const qsizetype start = i;
        skipDigits();
        return m_sql.mid(start, i - start).toString();
    }

    // A comment counts as one blank between its neighbours.
    void skipComment()
    {
        if (startsWith(u"--")) {
            while (i < m_n && m_sql[i] != QLatin1Char('\n'))
                ++i;
        } else {
            const qsizetype end = m_sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? m_n : end + 2;
        }
        m_space += QLatin1Char(' ');
    }

    // 'it''s': a doubled quote stands for one.
    void readString()
    {
        QString value;
        ++i;
        for (;;) {
            if (i >= m_n)
                throw oracleError(1756, "quoted string not properly terminated");
            if (m_sql[i] == QLatin1Char('\'')) {
                if (i + 1 < m_n && m_sql[i + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += m_sql[i++];
        }
        push(Token::String, value);
    }

    // "Name" at `quote`: the exact name between the quotes.
    QString quotedName(qsizetype quote)
    {
        const qsizetype end = m_sql.indexOf(QLatin1Char('"'), quote + 1);
        if (end < 0)
            throw oracleError(1740, "missing double quote in identifier");
        if (end == quote + 1)
            throw oracleError(1741, "illegal zero-length identifier");
        i = end + 1;
        return m_sql.mid(quote + 1, end - quote - 1).toString();
    }

    // 12, 1.5, .5, 1e10, 2.5E-3; "1..2" is 1 followed by "..".
    void readNumber()
    {
        const qsizetype start = i;
        skipDigits();
        if (i < m_n && m_sql[i] == QLatin1Char('.') && !(i + 1 < m_n && m_sql[i + 1] == QLatin1Char('.'))) {
            ++i;
            skipDigits();
        }
        if (i < m_n && (m_sql[i] == QLatin1Char('e') || m_sql[i] == QLatin1Char('E'))) {
            qsizetype j = i + 1;
            if (j < m_n && (m_sql[j] == QLatin1Char('+') || m_sql[j] == QLatin1Char('-')))
                ++j;
            if (isDigitAt(j)) {
                i = j;
                skipDigits();
            }
        }
        push(Token::Number, m_sql.mid(start, i - start).toString());
    }

    // Alternative quoting, q'[it's]': the text between a delimiter and its closing match
    // ([ ], { }, ( ), < >, or the same character again) followed by a quote.
    void readAlternativeQuote()
    {
        const QChar open = m_sql[i + 2];
        const QChar close = open == QLatin1Char('[')   ? QLatin1Char(']')
                            : open == QLatin1Char('{') ? QLatin1Char('}')
                            : open == QLatin1Char('(') ? QLatin1Char(')')
                            : open == QLatin1Char('<') ? QLatin1Char('>')
                                                       : open;
        if (open.isSpace() || open == QLatin1Char('\''))
            throw oracleError(1756, "quoted string not properly terminated");
        qsizetype end = i + 3;
        while (end + 1 < m_n && !(m_sql[end] == close && m_sql[end + 1] == QLatin1Char('\'')))
            ++end;
        if (end + 1 >= m_n)
            throw oracleError(1756, "quoted string not properly terminated");
        push(Token::String, m_sql.mid(i + 3, end - i - 3).toString());
        i = end + 2;
    }

    // An unquoted name, folded to upper case as Oracle folds it; the typed form is kept.
    void readWord()
    {
        const qsizetype start = i;
        while (i < m_n && isIdentifierPart(m_sql[i]))
            ++i;
        const QString typed = m_sql.mid(start, i - start).toString();
        push(Token::Identifier, typed.toUpper());
        m_tokens.back().raw = typed;
    }

    // :name, :1 or :"Name".
    void readParameter()
    {
        ++i;
        if (m_sql[i] == QLatin1Char('"')) {
            const qsizetype end = m_sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                throw oracleError(1740, "missing double quote in identifier");
            push(Token::Parameter, m_sql.mid(i + 1, end - i - 1).toString());
            i = end + 1;
            return;
        }
        const qsizetype start = i;
        while (i < m_n && isIdentifierPart(m_sql[i]))
            ++i;
        push(Token::Parameter, m_sql.mid(start, i - start).toString());
    }

    // One- and two-character operators; != and ^= are Oracle's spellings of <>.
    void readOperator()
    {
        static const char *const twoChar[] = {"||", "<>", "!=", "^=", "<=", ">=", ":="};
        const QChar c = m_sql[i];
        QString op(c);
        if (i + 1 < m_n) {
            const QStringView pair = m_sql.mid(i, 2);
            for (const char *t : twoChar)
                if (pair == QLatin1String(t))
                    op = pair.toString();
        }
        if (op.size() == 1 && !QStringLiteral("(),;.+-*/=<>%@").contains(c))
            throw oracleError(911, "invalid character");
        i += op.size();
        if (op == QLatin1String("!=") || op == QLatin1String("^="))
            op = QStringLiteral("<>");
        push(Token::Operator, op);
    }

    QStringView m_sql;
    qsizetype m_n;
    qsizetype i = 0;
    QString m_space; // the blanks since the last token
    std::vector<Token> m_tokens;
};

} // namespace

std::vector<Token> tokenize(QStringView sql)
{
    return Lexer(sql).run();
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
