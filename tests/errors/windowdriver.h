// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// Stands in for the person in front of the module's modal windows: each time the error window
// (F_Erro) or the inconsistency review (F_ProcessarContabilizacaoInconsistencia) is on the
// screen, it notes its name, runs the action given for that window's next display and closes
// the window the way a person would (OK, Sair) unless the action closed it.
class WindowDriver : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget &window)>;

    WindowDriver();
    ~WindowDriver() override;

    // Actions for the next displays of the window named `name`, in order.
    void onDisplay(const QString &name, const Action &action) { m_actions[name].append(action); }
    // The windows shown so far, by object name, in order.
    const QStringList &displays() const { return m_displays; }

    // Saves a picture of `window` as `fileName` in $VEN111_SHOTS_DIR when that is set.
    static void saveShot(QWidget &window, const QString &fileName);
    // Copies `file` there as `fileName`, likewise.
    static void saveFile(const QString &file, const QString &fileName);

private:
    void poll();

    QTimer m_timer;
    QHash<QString, QList<Action>> m_actions;
    QStringList m_displays;
    // Windows whose action runs now (an action may open another window in a nested loop).
    QSet<QWidget *> m_handling;
};
