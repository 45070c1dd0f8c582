// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace host {

// File names of a batch run with fields in braces: `{empresa}`, `{equipe}`, `{agente}`,
// `{nome}`, `{de}`, `{ate}`, `{ano}`, `{mes}` ("saida/{ano}-{mes}/VEN111-{agente}-{nome}.pdf").
// Each field's value is made safe for one file name (safeFileNamePart) before it goes in, so a
// value never adds a folder; the folders are those the pattern itself names.
class FilePattern
{
public:
    static QStringList fieldNames();

    // The fields a pattern names, in order, each once; `unknown` gets a name in braces that is
    // not one of the fields.
    static QStringList fieldsOf(const QString &pattern, QString *unknown = nullptr);
    static bool hasFields(const QString &pattern) { return !fieldsOf(pattern).isEmpty(); }

    // The pattern with each field replaced by its value, made safe; a field without a value
    // becomes empty.
    static QString expand(const QString &pattern, const QHash<QString, QString> &values);
};

// `text` as one part of a file name: no path separators ('/', '\'), no control characters
// (tabs and line breaks included) and no "..": each becomes '_'; blanks at both ends go; an
// empty result or "." is "_".
QString safeFileNamePart(const QString &text);

} // namespace host
