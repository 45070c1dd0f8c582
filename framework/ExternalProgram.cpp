// SPDX-License-Identifier: MIT
#include "ExternalProgram.h"

#include <QProcess>
#include <QStandardPaths>

namespace ExternalProgram {

namespace {

bool startDetached(const QString &program, const QStringList &arguments)
{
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
