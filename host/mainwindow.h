// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

namespace host {

class ModuleLibrary;

// The ERP's main window, as far as the module needs one: a menu "Relatórios" that opens the
// VEN111 report, modally or not.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(ModuleLibrary &module, QWidget *parent = nullptr);

private:
    // What the module raises before its window shows (the server clock cannot be read...)
    // is shown here: the module's exports leave their failures to the host.
    void openReport(bool modal);

    ModuleLibrary &m_module;
};

} // namespace host
