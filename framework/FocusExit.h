// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QObject;
class QWidget;

// The exit handlers of the module's controls (what runs when a field loses the focus).
// Normally they run through the dispatcher, like every handler. A form that takes the focus
// away before an action (the print form's buttons, the search button of a consult form) must
// learn whether the exit handler failed, as it would from a plain call: while
// takeFocusAway() runs, the first exception of an exit handler is kept and raised again by it.
class TFocusExit
{
public:
    // Runs `handler` on behalf of `sender` as described above. Never throws.
    static void run(QObject *sender, const std::function<void()> &handler) noexcept;

    // Runs `handler` through run() whenever `control` loses the focus.
    static void bind(QWidget *control, std::function<void()> handler);

    // Takes the focus away from the focused control of `form` (the form keeps no focused
    // control), so that its exit handler runs now; raises what that handler raised, and the
    // silent abort when the control refused what was typed (a date that does not exist) and
    // so keeps the focus.
    static void takeFocusAway(QWidget *form);
};
