// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting programs of the desktop (a spreadsheet viewer) that go on running on their own.
// Tests and batch runs replace the starter, so that nothing outside the process is started.
namespace ExternalProgram {

// `program` is a name looked up in PATH ("soffice"); `arguments` go to it as they are, one
// by one, never through a shell. True when the program started.
using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Through the current starter. The real one answers false when the program is not installed
// or could not be started, or when message dialogs are non-interactive (nobody is there to
// use the program), and does not wait for it.
bool start(const QString &program, const QStringList &arguments);

// An empty starter restores the real one.
void setStarter(Starter starter);

} // namespace ExternalProgram
