// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "modulelibrary.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

namespace host {

MainWindow::MainWindow(ModuleLibrary &module, QWidget *parent) : QMainWindow(parent), m_module(module)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("ERP"));
    resize(800, 500);

    QMenu *reports = menuBar()->addMenu(QStringLiteral("Relatórios"));
    reports->setObjectName(QStringLiteral("menuRelatorios"));
    const QString title = QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação");
    QAction *modal = reports->addAction(title);
    modal->setObjectName(QStringLiteral("actVEN111"));
    connect(modal, &QAction::triggered, this, [this] { openReport(true); });
    QAction *modeless = reports->addAction(title + QStringLiteral(" (não modal)"));
    modeless->setObjectName(QStringLiteral("actVEN111NaoModal"));
    connect(modeless, &QAction::triggered, this, [this] { openReport(false); });

    auto *hint = new QLabel(QStringLiteral("Abra o relatório VEN111 pelo menu Relatórios."), this);
    hint->setAlignment(Qt::AlignCenter);
    setCentralWidget(hint);
}

void MainWindow::openReport(bool modal)
{
    try {
        m_module.showReport(modal);
    } catch (const std::exception &error) {
        ui::MessageDialog::error(ui::exceptionMessage(error), this);
    } catch (...) {
        ui::MessageDialog::error(QStringLiteral("O módulo VEN111 falhou ao abrir o relatório."), this);
    }
}

} // namespace host
