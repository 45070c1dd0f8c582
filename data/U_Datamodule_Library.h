// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace db {
class Database;
}
namespace ui {
class LanguageDispatcher;
class Localizer;
} // namespace ui

// The module's shared, non-visual resources: the one database component behind the alias
// "Data_Base", the language dispatcher that every form's translator follows, and the
// localiser of the controls' built-in texts.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    // Runs DataModuleCreate, as the data module's creation event.
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    db::Database *Database1 = nullptr;
    ui::LanguageDispatcher *siLangDispatcher_Main = nullptr;
    ui::Localizer *cxLocalizer = nullptr;

    // Loads the controls' texts from "traducaodevexpress.ini" in the host executable's
    // folder, when there is one.
    void DataModuleCreate(QObject *sender);
    // Same, from the file in `folder`; a missing file changes nothing.
    void loadControlTexts(const QString &folder);

    // Prepares a session that Database1 opened by itself (never one adopted from the host):
    // the application role, the national-language settings and the current company.
    void Database1AfterConnect(db::Database &sender);

    // Makes `codigo_empresa` the current company of the server session.
    void SetEmpresa(double codigo_empresa);
};

// The single instance, created when the module loads and freed by LibExit.
extern TDataModule_Library *DataModule_Library;
