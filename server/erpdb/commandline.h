// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace erpdb {

// What one command takes: its positional arguments (named for the messages), the options
// that stand alone and the options that take a value (each may be given several times).
struct CommandSpec
{
    QStringList positionals;
    QStringList flags;
    QStringList valueOptions;
};

// The arguments of one command as given.
struct CommandArgs
{
    QStringList positionals;
    QSet<QString> flags;
    QHash<QString, QStringList> values; // in the order given

    bool has(const QString &flag) const { return flags.contains(flag); }
    QStringList all(const QString &option) const { return values.value(option); }
    // The last value given, or empty.
    QString last(const QString &option) const
    {
        const QStringList v = values.value(option);
        return v.isEmpty() ? QString() : v.last();
    }
};

// A command line the tool does not understand: what() says which argument, and the caller
// prints the usage and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads `args` (the words after the command's name) against `spec`: "--name value" or
// "--name=value" for an option with a value. Raises UsageError for an option the command does
// not know, an option without its value, a missing or an extra positional argument.
CommandArgs parseCommand(const QString &command, const CommandSpec &spec, const QStringList &args);

} // namespace erpdb
