// SPDX-License-Identifier: MIT
// Exports through a print form, as the export dialog does, and prints what the user would
// have seen, one line each: "MESSAGE <kind> <text>", "EXCEPTION <text>" (line breaks as \n).
//   exportformhelper excel <target> <rows>   exportar_excel2 of a query of <rows> rows
//   exportformhelper pdf <target>            exportar_pdf of a one-page report
// The failure tests run it where the test process cannot go: in a user namespace that takes
// away root's right to write anywhere, or over a tiny tmpfs.
#include "exportformsupport.h"

#include "C_Print_Form5.h"

#include "ui/application.h"

#include <QCryptographicHash>

#include <cstdio>

namespace {

void print(const QString &kind, QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fputs((kind + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Text that compresses badly, so that a few thousand rows make a workbook of some size.
db::ResultSet rows(int count)
{
    QList<QList<QVariant>> values;
    for (int i = 0; i < count; ++i)
        values.append(
            {QString::fromLatin1(
                 QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()),
             i * 1.25});
    return resultOf(
        {{QStringLiteral("TEXTO"), db::FieldType::String}, {QStringLiteral("VALOR"), db::FieldType::Float}},
        values);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 3) {
        print(QStringLiteral("USAGE"), QStringLiteral("exportformhelper excel|pdf <target> [rows]"));
        return 2;
    }
    ui::MessageDialog::setNonInteractive(true);
    exportform::ProgramStarts programs; // nothing is started
    ui::Application app;
    app.setOnException([](QObject *, const std::exception &error) {
        print(QStringLiteral("EXCEPTION"), QString::fromUtf8(error.what()));
    });
    TF_Print_Form5 form;
    if (args[1] == QLatin1String("excel")) {
        FakeQuery query(rows(args.value(3).toInt()));
        form.exportar_excel2(&query.query, args[2]);
    } else {
        exportform::SmallReport report;
        ui::dispatch(&form, [&] { form.exportar_pdf(&report.report, args[2]); });
    }
    static const char *const kinds[] = {"warning", "error", "information", "confirmation"};
    for (const ui::MessageDialog::Record &r : ui::MessageDialog::takeRecords())
        print(QStringLiteral("MESSAGE ") + QLatin1String(kinds[r.kind]), r.text);
    return 0;
}
