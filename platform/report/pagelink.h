// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QVariantList>

namespace report {

// What a page item was printed for: the band it came from and the values that place it in
// the report's data, outermost first: the break values of the groups open when it printed
// (their break fields), then the link fields of its band read from the current row. A page
// item of a detail line of "team 9, agent 201, rate 2" names exactly that; a team's footer
// only the team; a summary nothing but its band. Devices ignore links; a viewer hands the
// link of what was clicked to whoever knows what the values mean.
struct PageLink
{
    quint32 id = 0; // PageList's number for it, 1 upwards
    QString band;   // Band::name()
    QStringList fields;
    QVariantList values; // one per field; a null value is a null QVariant

    // The value of `field` (letter case ignored); null when the link has no such field.
    QVariant value(const QString &field) const;
    bool contains(const QString &field) const;

    friend bool operator==(const PageLink &, const PageLink &) = default;
};

} // namespace report
