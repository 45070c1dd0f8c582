// SPDX-License-Identifier: MIT
#include "U_Datamodule_Library.h"

#include "core/floatformat.h"
#include "db/database.h"
#include "db/query.h"
#include "ui/languagedispatcher.h"
#include "ui/localizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// Parameters of Database1 until DBSync replaces them with the host's. There is no server,
// user or password here: those exist only in what the host supplies.
const char16_t *const designParams[] = {
    u"SERVER NAME=",
    u"NET PROTOCOL=TNS",
    u"OPEN MODE=READ/WRITE",
    u"SCHEMA CACHE SIZE=8",
    u"LANGDRIVER=BLLT1PT0",
    u"SQLQRYMODE=SERVER",
    u"SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
    u"SCHEMA CACHE TIME=-1",
    u"MAX ROWS=-1",
    u"BATCH COUNT=200",
    u"ENABLE SCHEMA CACHE=FALSE",
    u"SCHEMA CACHE DIR=",
    u"ENABLE BCD=FALSE",
    u"ENABLE INTEGERS=FALSE",
    u"LIST SYNONYMS=NONE",
    u"ROWSET SIZE=20",
    u"BLOBS TO CACHE=6144",
    u"BLOB SIZE=8192",
    u"USER NAME=",
    u"PASSWORD=",
    u"DEFAULT COMPANY=1",
};

// An identifier in double quotes, inner quotes doubled: whatever the password holds, it stays
// one token of the statement.
QString quotedIdentifier(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    Database1 = new db::Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setDatabaseName(QStringLiteral("Data_Base"));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    Database1->setSessionName(QStringLiteral("Default"));
    QStringList params;
    for (const char16_t *line : designParams)
        params << QString::fromUtf16(line);
    Database1->setParams(params);
    Database1->setAfterConnect([this](db::Database &sender) { Database1AfterConnect(sender); });

    siLangDispatcher_Main = new ui::LanguageDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    cxLocalizer = new ui::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() = default;

void TDataModule_Library::DataModuleCreate(QObject *)
{
    // For a library, the executable is the host's.
    loadControlTexts(QCoreApplication::applicationDirPath());
}

void TDataModule_Library::loadControlTexts(const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(file))
        return;
    if (!cxLocalizer->loadFromFile(file))
        return;
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));

    // The role's password is a setting of the deployment, handed over by the host like the
    // other connection parameters. Without one the role is enabled as it stands.
    const QString rolePassword = sender.param(QStringLiteral("ROLE PASSWORD"));
    QString setRole = QStringLiteral("SET ROLE KAVRA_USER");
    if (!rolePassword.isEmpty())
        setRole += QStringLiteral(" IDENTIFIED BY ") + quotedIdentifier(rolePassword);
    query.setSql(setRole);
    query.execSql();

    query.setSql(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"));
    query.execSql();

    double company = 1;
    if (!core::tryStrToFloat(sender.param(QStringLiteral("DEFAULT COMPANY")), company))
        company = 1;
    query.setSql(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    query.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}
