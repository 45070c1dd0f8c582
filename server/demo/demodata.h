// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace server {

class DemoTarget;

struct DemoOptions
{
    int scale = 1; // about 1000 * scale invoice items every three months
    quint64 seed = 20261215;
    QDate today;    // the last day of the months covered; today when invalid
    int months = 3; // the months covered, ending today
};

// What a demo load wrote, for the tool's summary.
struct DemoSummary
{
    int companies = 0, users = 0, teams = 0, agents = 0, orders = 0, invoices = 0, invoiceItems = 0,
        receipts = 0;
};

// Fills an empty schema with deterministic demo data (same seed and date, same rows, whatever
// the backend behind `target`). Refuses, before writing anything, a database whose tables hold
// rows already. The caller makes the load one transaction.
DemoSummary loadDemoData(DemoTarget &target, const DemoOptions &options);

} // namespace server
