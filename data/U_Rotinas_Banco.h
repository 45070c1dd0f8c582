// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// Small questions to the server that every form asks. Each call runs its own short-lived
// query on the alias "Data_Base" and frees it on every path; server errors reach the caller
// unchanged (LogotipoEmpresa excepted).

// The company's name in upper case (only a to z change), "<Todas>" for a code of 0 or less
// (without asking the server), "" when there is no such company.
QString NomeEmpresa(double codigo);

// The current company's logo; a null image when there is none, when it is not a Windows
// bitmap, or when anything fails. Never raises and never shows anything.
QImage LogotipoEmpresa();
// The same for company `codigo`, whatever the session's current company.
QImage LogotipoEmpresa(double codigo);

// The current company of the server session, as a variant holding an int.
QVariant EmpresaAtual();

// The server's date and time, with the time of day.
QDateTime DataHoraServidor();

// The user name the server session runs as.
QString UsuarioBanco();

// Empties the IN-clause list `chave`.
void LimpaClausulaIn(int chave);

// Adds `valor` to the IN-clause list `chave`, as text, in the column of its type: numbers
// (short, int, float, double, unsigned char) in NUMERO, dates in DATA, strings in CARACTER.
// Any other type raises core::Error "Tipo de dado inválido!" and inserts nothing.
void GravaClausulaIn(int chave, QVariant valor);

// The host's connection parameters from the session table, one "NAME=value" line each ended
// by CR LF, in the host's order; the rows are deleted afterwards so that they are read once.
QString LeParametrosSessao();
