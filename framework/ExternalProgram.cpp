// SPDX-License-Identifier: MIT
#include "ExternalProgram.h"

#include "ui/messagedialog.h"

#include <QProcess>
#include <QStandardPaths>

namespace ExternalProgram {

namespace {

bool startDetached(const QString &program, const QStringList &arguments)
{
    // Nobody is at the screen to use it (a batch run): nothing is started.
    if (ui::MessageDialog::isNonInteractive())
        return false;
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, arguments);
}

Starter &current()
{
    static Starter starter = startDetached;
    return starter;
}

} // namespace

bool start(const QString &program, const QStringList &arguments)
{
    return current()(program, arguments);
}

void setStarter(Starter starter)
{
    current() = starter ? std::move(starter) : Starter(startDetached);
}

} // namespace ExternalProgram
