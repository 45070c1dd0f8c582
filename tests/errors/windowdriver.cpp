// SPDX-License-Identifier: MIT
#include "windowdriver.h"

#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

WindowDriver::WindowDriver()
{
    // An interval of zero fires whenever the event loop has nothing else to do. That includes the
    // nested loop of a modal window, which is how the driver gets its turn while the tested call
    // is blocked.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &WindowDriver::poll);
    m_timer.start();
}

WindowDriver::~WindowDriver() = default;

namespace {

// Where `fileName` goes in $VEN111_SHOTS_DIR; empty when that is not set.
QString shotPath(const QString &fileName)
{
    const QString folder = qEnvironmentVariable("VEN111_SHOTS_DIR");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

} // namespace

void WindowDriver::saveShot(QWidget &window, const QString &fileName)
{
    const QString target = shotPath(fileName);
    if (!target.isEmpty())
        window.grab().save(target);
}

void WindowDriver::saveFile(const QString &file, const QString &fileName)
{
    const QString target = shotPath(fileName);
    if (target.isEmpty())
        return;
    // QFile::copy does not overwrite, so a file from an earlier run has to go first.
    QFile::remove(target);
    QFile::copy(file, target);
}

void WindowDriver::poll()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // While an action runs a nested loop, this timer can fire again; the set keeps the same
        // window from being handled twice.
        if (!window->isVisible() || m_handling.contains(window))
            continue;
        auto *erro = qobject_cast<TF_Erro *>(window);
        auto *revisao = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(window);
        if (!erro && !revisao)
            continue;
        m_handling.insert(window);
        // The action may close and delete the window, and the guard then turns null.
        const QPointer<QWidget> guard(window);
        const QString name = window->objectName();
        m_displays << name;
        QList<Action> &actions = m_actions[name];
        // Taken out of the list before it runs, since a nested poll may change the lists. With
        // none left, the window is just closed.
        const Action action = actions.isEmpty() ? Action() : actions.takeFirst();
        if (action)
            action(*window);
        if (guard && window->isVisible()) {
            if (erro)
                erro->SpeedButton1->click();
            else
                revisao->B_Sair->click();
        }
        // Only the pointer's value is used here, so this works for a deleted window too.
        m_handling.remove(window);
        // The list of windows may be out of date after the action; others wait for the next tick.
        return;
    }
}
