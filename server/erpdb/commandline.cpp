// SPDX-License-Identifier: MIT
#include "commandline.h"

namespace erpdb {

CommandArgs parseCommand(const QString &command, const CommandSpec &spec, const QStringList &args)
{
    const auto refuse = [&](const QString &why) {
        throw UsageError(QStringLiteral("%1: %2").arg(command, why).toStdString());
    };
    CommandArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (parsed.positionals.size() >= spec.positionals.size())
                refuse(QStringLiteral("unexpected argument \"%1\"").arg(arg));
            parsed.positionals << arg;
            continue;
        }
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (spec.flags.contains(name)) {
            if (eq >= 0)
                refuse(QStringLiteral("%1 takes no value").arg(name));
            parsed.flags.insert(name);
        } else if (spec.valueOptions.contains(name)) {
            if (eq >= 0)
                parsed.values[name] << arg.mid(eq + 1);
            else if (i + 1 < args.size())
                parsed.values[name] << args[++i];
            else
                refuse(QStringLiteral("%1 needs a value").arg(name));
        } else {
            refuse(QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (parsed.positionals.size() < spec.positionals.size())
        refuse(QStringLiteral("%1 is missing").arg(spec.positionals[parsed.positionals.size()]));
    return parsed;
}

} // namespace erpdb
