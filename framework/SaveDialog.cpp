// SPDX-License-Identifier: MIT
#include "SaveDialog.h"

#include "export/exportpath.h"

#include "ui/messagedialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

TSaveDialog::Chooser &chooser()
{
    static TSaveDialog::Chooser instance;
    return instance;
}

} // namespace

TSaveDialog::TSaveDialog(QObject *parent) : QObject(parent) {}

bool TSaveDialog::Execute(QWidget *parent)
{
    std::optional<QString> chosen;
    if (chooser()) {
        chosen = chooser()(*this);
    } else if (!ui::MessageDialog::isNonInteractive()) {
        QString selected = SelectedFilter;
        const QString name = QFileDialog::getSaveFileName(parent, Title, FileName, Filter, &selected,
                                                          QFileDialog::DontConfirmOverwrite);
        SelectedFilter = selected;
        if (!name.isEmpty())
            chosen = name;
    }
    if (!chosen || chosen->isEmpty())
        return false;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch filterExt = pattern.match(SelectedFilter);
    FileName =
        exporting::withDefaultSuffix(*chosen, filterExt.hasMatch() ? filterExt.captured(1) : DefaultExt);
    return true;
}

void TSaveDialog::setChooser(Chooser chooser)
{
    ::chooser() = std::move(chooser);
}
