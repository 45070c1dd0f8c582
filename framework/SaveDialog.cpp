// SPDX-License-Identifier: MIT
#include "SaveDialog.h"

#include "export/exportpath.h"

#include "ui/messagedialog.h"

#include <QFileDialog>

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
        const QString name = QFileDialog::getSaveFileName(parent, Title, FileName, Filter, nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!name.isEmpty())
            chosen = name;
    }
    if (!chosen || chosen->isEmpty())
        return false;
    FileName = exporting::withDefaultSuffix(*chosen, DefaultExt);
    return true;
}

void TSaveDialog::setChooser(Chooser chooser)
{
    ::chooser() = std::move(chooser);
}
