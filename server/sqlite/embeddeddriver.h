// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

namespace server {

// The embedded server as a platform/db driver named "EMBEDDED". Its parameters: "SERVER NAME"
// is the database file, "USER NAME" the session's user; "PASSWORD" is not used, since whoever
// can read the file can read the data.
class EmbeddedDriver : public db::Driver
{
public:
    QString name() const override { return QStringLiteral("EMBEDDED"); }
    std::unique_ptr<db::Connection> connect(const db::ParamList &params) override;
    // A file: any name that is not a URI ("scheme://...").
    bool opens(const QString &serverName) const override;

    // Registers the driver and makes it the one behind "ORACLE". Safe to call repeatedly.
    static void install();
};

} // namespace server
