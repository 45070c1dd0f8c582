// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace host {

// What the command line of erp-host asks for.
struct HostOptions
{
    enum Mode { Gui, Batch };

    QString databaseFile;
    QString user;
    int language = 1; // LANGUAGE of the session parameters
    int company = 1;  // the session's company, and DEFAULT COMPANY of the parameters
    QString rolePasswordFile;
    QString modulePath; // empty: the module next to the executable
    Mode mode = Gui;

    // Batch runs.
    QString report;
    int empresa = 0;
    QStringList equipes;
    int agente = 0;
    QDate de;
    QDate ate;
    QString pdf;
    QString xlsx; // the report's workbook, beside or instead of the PDF

    // Month-end runs: a period relative to the server's today in place of --de and --ate
    // (a core::RelativePeriod name), one file per agent or team, and a run log.
    enum Burst { Whole, PerAgent, PerTeam };
    QString periodo;
    Burst por = Whole;
    bool pularVazios = false;
    QString log;        // "-": standard output
    bool quiet = false; // no progress line on standard error
};

struct HostOptionsResult
{
    HostOptions options;
    QString error;        // for the user; empty when the command line is good
    bool help = false;    // -h or --help was given
    bool version = false; // --version was given
};

// Parses the arguments (without the program name). The role password is never an argument:
// it comes from a file or from the environment (see rolePassword()).
// Every option it does not know is refused (error set), Qt's own (-platform, -style) too:
// the host chooses the platform itself (see windowDisplayRefusal()).
HostOptionsResult parseHostOptions(const QStringList &arguments);
QString hostUsage();
QString hostVersion(); // "erp-host 0.1.0"

// Why the window mode cannot start here, in one line for the user: no display to show the
// window on (as under cron, ssh or a systemd timer); empty when there is one, or when
// QT_QPA_PLATFORM names a platform that needs none. `environment` is the process's own
// variables (QProcessEnvironment::systemEnvironment() in erp-host).
QString windowDisplayRefusal(const QProcessEnvironment &environment);

// The role password: the first line of --role-password-file when given, otherwise the
// environment variable ERP_ROLE_PASSWORD, without blanks at either end (as erpdb role-password
// stores it); empty when neither is set. Raises core::Error when the file cannot be read.
QString rolePassword(const HostOptions &options);

} // namespace host
