// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstddef>

namespace server {

// What a packaged procedure written in C++ runs with: the backend's own connection and session
// state. Only a backend that runs such procedures defines it.
struct ProcedureContext;
using Procedure = void (*)(ProcedureContext &context, const QVariantList &args);

// A stored object of the ERP's schemas other than a table: functions, procedures and
// pipelined (table) functions, by their Oracle names.
struct CatalogEntry
{
    enum Kind {
        Function,      // a function of the backend named `target`
        Macro,         // a scalar function written as an expression template (&1, &2, ...)
        TableFunction, // a pipelined function written as a query template, used in table(...)
        Procedure,     // a packaged procedure, callable from an anonymous block
    };
    const char *name; // upper case, qualified: "KAVRA.PKG_KAVRA.GET_EMPRESA"
    Kind kind;
    int minArgs;
    int maxArgs;
    const char *target = nullptr;          // Function: the backend's name; Macro/TableFunction: template
    server::Procedure procedure = nullptr; // Procedure written in C++; else the backend's `target`
    // TableFunction whose rows the front cannot read from `target`: the result columns that
    // hold a column of a table's row found by its primary key from another result column,
    // "COLUMN=SCHEMA.TABLE.TABLE_COLUMN(KEY_COLUMN) ..." (see groupbykeys.h).
    const char *keyedColumns = nullptr;
};

// The Oracle type a column of the ERP's tables is declared with.
enum class ColumnType { Unknown, Number, Varchar2, Char, Date };

// What the Oracle front asks a backend about the ERP's schemas: their stored objects, the types
// of their columns and their names. Each backend implements it over its own schema.
class Catalog
{
public:
    virtual ~Catalog() = default;

    // The entry for a qualified upper-case name, or nullptr.
    virtual const CatalogEntry *findEntry(const QString &qualifiedName) const = 0;

    // The type of the column SCHEMA.TABLE.COLUMN (upper case); DUAL's DUMMY is VARCHAR2 on
    // every backend, any other column is the backend's tableColumnType.
    ColumnType columnType(const QString &schema, const QString &table, const QString &column) const;

    // Whether an upper-case name is one of the ERP's schemas (KAVRA, KAVRA_VEN, ...). The
    // default knows the ERP's six.
    virtual bool isSchemaName(const QString &name) const;

    // The columns of the primary key of the ERP's table SCHEMA.TABLE (upper case), in their
    // order; empty for a table the backend does not have or one without a primary key. The
    // default knows none, so that nothing is proven from keys a backend does not give.
    virtual QStringList primaryKey(const QString &schema, const QString &table) const;

protected:
    // The declared type of a column of the ERP's tables; Unknown for a column or table the
    // backend does not have.
    virtual ColumnType tableColumnType(const QString &schema, const QString &table,
                                       const QString &column) const = 0;
};

// A backend's table of entries by name, made once: what findEntry looks up.
class CatalogIndex
{
public:
    template <std::size_t N>
    explicit CatalogIndex(const CatalogEntry (&entries)[N]) : CatalogIndex(entries, N)
    {
    }
    CatalogIndex(const CatalogEntry *entries, std::size_t count);

    // The entry for a qualified upper-case name, or nullptr.
    const CatalogEntry *find(const QString &qualifiedName) const { return m_byName.value(qualifiedName); }

private:
    QHash<QString, const CatalogEntry *> m_byName;
};

} // namespace server
