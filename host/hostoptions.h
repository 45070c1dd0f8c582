// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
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
};

struct HostOptionsResult
{
    HostOptions options;
    QString error;     // for the user; empty when the command line is good
    bool help = false; // --help was given
};

// Parses the arguments (without the program name). The role password is never an argument:
// it comes from a file or from the environment (see rolePassword()).
HostOptionsResult parseHostOptions(const QStringList &arguments);
QString hostUsage();

// The role password: the first line of --role-password-file when given, otherwise the
// environment variable ERP_ROLE_PASSWORD, without blanks at either end (as erpdb role-password
// stores it); empty when neither is set. Raises core::Error when the file cannot be read.
QString rolePassword(const HostOptions &options);

} // namespace host
