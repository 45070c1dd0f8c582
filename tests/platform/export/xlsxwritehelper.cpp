// SPDX-License-Identifier: MIT
// Exports a query of <rows> rows to <target> and reports the outcome on stdout:
// "OK", or "ERROR <reason> <message>". The failure tests run it where the test process itself
// cannot go: in a user namespace that takes away root's right to write anywhere, or with a
// tiny tmpfs mounted as the target folder.
#include "fakedriver.h"

#include "export/exporterror.h"
#include "export/xlsxqueryexport.h"

#include "db/query.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

namespace {

// Text that compresses badly, so that a few thousand rows make a workbook of some size.
db::ResultSet rows(int count)
{
    QList<QList<QVariant>> values;
    for (int i = 0; i < count; ++i) {
        const QByteArray hash =
            QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        values.append({QString::fromLatin1(hash), i * 1.25, i});
    }
    return resultOf({{QStringLiteral("TEXTO"), db::FieldType::String},
                     {QStringLiteral("VALOR"), db::FieldType::Float},
                     {QStringLiteral("NUMERO"), db::FieldType::Integer}},
                    values);
}

void print(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        print(QStringLiteral("usage: %1 <target> <rows>").arg(args.value(0)));
        return 2;
    }
    FakeServer server;
    server.log->result = rows(args[2].toInt());
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("SELECT * FROM T"));
    try {
        query.open();
        exporting::XlsxQueryExport().write(query, args[1]);
    } catch (const exporting::ExportError &e) {
        print(QStringLiteral("ERROR %1 %2").arg(int(e.reason())).arg(e.message()));
        return 1;
    } catch (const core::Error &e) {
        print(QStringLiteral("ERROR -1 %1").arg(e.message()));
        return 1;
    }
    print(QStringLiteral("OK"));
    return 0;
}
