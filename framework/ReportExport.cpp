// SPDX-License-Identifier: MIT
#include "ReportExport.h"

#include "export/exporterror.h"
#include "export/exportpath.h"
#include "export/pdffile.h"
#include "export/workbooklayout.h"

#include "core/error.h"
#include "ui/cursorguard.h"
#include "ui/progresswindow.h"

#include "report/pagelist.h"
#include "ui/messagedialog.h"

#include <QFileInfo>

namespace ReportExport {

using ui::MessageDialog;

bool confirmOverwrite(const QString &path, QWidget *parent)
{
    const QFileInfo target(path);
    if (!target.exists() || target.isDir())
        return true;
    return MessageDialog::show(QStringLiteral("O Arquivo informado já existe. \n"
                                              "Deseja sobrescrever o arquivo existente?"),
                               MessageDialog::Warning, MessageDialog::Yes | MessageDialog::No,
                               parent) == MessageDialog::Yes;
}

void reportExported(QWidget *parent)
{
    MessageDialog::information(QStringLiteral("Relatório exportado com sucesso"), parent);
}

void writePdf(const report::PageList &pages, const QString &path, QWidget *owner)
{
    const ui::LongWork work(owner, core::Progress::Stage::Pdf, pages.pageCount());
    const ui::CursorGuard hourglass;
    exporting::requireTargetFolder(path);
    exporting::writePdf(pages, path);
}

bool writeWorkbook(exporting::WorkbookLayout &layout, const QString &path, QWidget *parent)
{
    QString falha;
    try {
        const ui::LongWork work(parent, core::Progress::Stage::Workbook);
        const ui::CursorGuard hourglass;
        layout.writeWorkbook(path);
    } catch (const core::Cancelled &) {
        throw; // no failure: the person stopped it
    } catch (const core::Error &e) {
        falha = e.message();
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
    }
    if (falha.isNull())
        return true;
    const QString detalhe = falha.isEmpty() ? QString() : QStringLiteral("\n\n") + falha;
    MessageDialog::information(exporting::spreadsheetExportFailedMessage() + detalhe, parent);
    return false;
}

} // namespace ReportExport
