// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace server {

// One token of an Oracle SQL text. Comments are dropped; the blanks before a token are kept
// in `space` so that a translated statement keeps the caller's layout (SQLite names an
// unaliased result column after the expression's text, and so does Oracle).
struct Token
{
    enum Kind {
        Identifier,       // unquoted; `text` upper-cased as Oracle folds it
        QuotedIdentifier, // "Código": `text` holds the exact name, without the quotes
        String,           // 'it''s': `text` holds the value, quotes undone
        Number,
        Parameter,    // :name or :1; `text` holds the name
        Substitution, // &1 in the server's own statement templates
        Operator,     // ( ) , ; . + - * / || = <> < <= > >= and the like
    };
    Kind kind = Operator;
    QString text;
    QString space; // blanks (and comments, as one blank) that came before the token
    QString raw;   // an unquoted identifier as typed, before folding

    bool is(Kind k, QLatin1String t) const { return kind == k && text == t; }
    bool isOp(QLatin1String t) const { return kind == Operator && text == t; }
    bool isWord(QLatin1String t) const { return kind == Identifier && text == t; }
};

// Splits an Oracle SQL text into tokens. Raises db::DatabaseError with Oracle's code for
// an unterminated string (ORA-01756) or identifier (ORA-01740) and a stray character
// (ORA-00911).
std::vector<Token> tokenize(QStringView sql);

// The SQL text of tokens, with their recorded blanks; identifiers and strings re-quoted.
QString tokenText(const Token &token);
QString joinTokens(const std::vector<Token> &tokens);

} // namespace server
