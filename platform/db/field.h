// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

// A typed column of an open query, reading the query's current cached row.
// Reads of Null give "" (asString), 0 (asFloat, asInteger) and an invalid QDateTime; so do
// reads on a query without rows. Reads and edits while the query is closed raise
// DatabaseError. Field objects live as long as their query: a reference stays valid across
// close and reopen, and when reopening brings other columns the old objects stay behind
// detached, raising DatabaseError instead of reading a column they no longer stand for.
class VEN111_DB_EXPORT Field
{
public:
    const QString &fieldName() const { return m_name; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    QVariant value() const; // the cached value; a null QVariant for Null
    bool isNull() const;
    QString asString() const;     // Float with the platform's plain number text, dates in the
                                  // short date format (with the time when not midnight),
                                  // Integer as decimal digits, text as it is
    double asFloat() const;       // text in the user's number format; raises DatabaseError
                                  // ("'abc' is not a valid floating point value") otherwise;
                                  // a date-time gives its day count since 1899-12-30
    int asInteger() const;        // fractions truncated toward zero (2.9 -> 2, -2.9 -> -2);
                                  // DatabaseError for text that is not a whole number and for
                                  // values beyond 32 bits
    QDateTime asDateTime() const; // text in the short date format, optionally with a time
    QByteArray asBytes() const;   // text as UTF-8

    // Edits the cached copy of the current row; nothing is written to the server. The value
    // is converted to the field's type first (text read as asFloat/asInteger/asDateTime
    // would); a value that does not convert raises DatabaseError and changes nothing.
    void setValue(const QVariant &value);

private:
    friend class Query;
    Field(Query *query, int index, QString name, FieldType type, int size);
    Query *m_query = nullptr;
    int m_index = 0;
    QString m_name;
    QString m_displayLabel;
    FieldType m_type = FieldType::Unknown;
    int m_size = 0;
    bool m_visible = true;
};

} // namespace db
