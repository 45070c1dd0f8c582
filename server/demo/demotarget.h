// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <initializer_list>

namespace server {

// One value of a row the demo generator writes. Text and Blob point at bytes that stay valid
// for the call of DemoTarget::addRow only (`lasting`: for as long as the program runs).
struct DemoValue
{
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr; // Text (UTF-8) or Blob
    qsizetype size = 0;
    bool lasting = false;
};

// Where the demo generator writes its rows: an empty database of the ERP's schema on one
// backend, which writes them its own way (prepared INSERTs, COPY). Tables are named as the
// ERP names them, "KAVRA_VEN.PEDIDO". The backend wraps the whole load in one transaction of
// its own. Failures raise db::DatabaseError.
class DemoTarget
{
public:
    virtual ~DemoTarget() = default;

    // Whether the table holds a row already.
    virtual bool hasRows(const char *table) = 0;

    // The rows of `columns` of `table` come next, interleaved with other tables' rows; the
    // number returned names the table in addRow.
    virtual int openTable(const char *table, std::initializer_list<const char *> columns) = 0;

    // One row of the table openTable numbered `table`: one value per column, in order.
    virtual void addRow(int table, const DemoValue *values) = 0;

    // Every row given has reached the database (a target that collects rows writes the rest).
    virtual void finish() {}
};

} // namespace server
