// SPDX-License-Identifier: MIT
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "LookupPicture.h"

#include "export/exportpath.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QShortcutEvent>

#include <algorithm>

QPointer<TF_RelatorioExportar> F_RelatorioExportar;

namespace {

// A caption that ends at left + width, beside its field; as wide as its text needs (in the
// form's font), so that no letter is cut.
QLabel *rotulo(QWidget *form, const char *name, const QString &text, int left, int top, int width)
{
    auto *label = new QLabel(text, form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QSize needed = label->sizeHint();
    const int right = left + width;
    const int fitted = std::max(width, needed.width());
    const int height = std::max(13, needed.height());
    label->setGeometry(right - fitted, top + (13 - height) / 2, fitted, height);
    return label;
}

// "&Sair" and "&Salvar" both answer to Alt+S. Windows would move between the two with every
// press; these buttons never take the focus, so the dialog's default action takes the key
// instead: Alt+S saves, and the dialog is left with Esc or a click on "&Sair".
class SharedMnemonic : public QObject
{
public:
    SharedMnemonic(QAbstractButton *action, QObject *parent) : QObject(parent), m_action(action) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        if (m_action->isVisible() && m_action->isEnabled())
            m_action->click();
        return true;
    }

private:
    QAbstractButton *m_action;
};

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TF_Consult_Form5(parent), cxComboFormaExportar(new QComboBox(this)), SaveDialog1(new TSaveDialog(this)),
      caminho(new QLineEdit(this)), b_arquivo(new ui::SpeedButton(this)),
      Label11(rotulo(this, "Label11", QStringLiteral("Caminho"), 23, 108, 41)),
      Label1(rotulo(this, "Label1", QStringLiteral("Formato"), 24, 78, 38))
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);

    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);

    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setGeometry(412, 103, 20, 22);
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(lookupPicture());
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setOnClick([this](QObject *sender) { b_arquivoClick(sender); });

    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->DefaultExt = QStringLiteral("xlsx");

    setTabOrder(cxComboFormaExportar, caminho);

    auto *mnemonic = new SharedMnemonic(B_Localiza, this);
    B_Localiza->installEventFilter(mnemonic);
    B_Sair->installEventFilter(mnemonic);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Freed without a deferred delete, FormDestroy has not released it.
    delete m_exportador.data();
}

TF_Print_Form5 *TF_RelatorioExportar::exportador()
{
    if (!m_exportador) {
        if (ui::Application *application = ui::Application::instance())
            m_exportador = application->createForm<TF_Print_Form5>(F_Print_Form5);
        else
            F_Print_Form5 = m_exportador = new TF_Print_Form5;
    }
    return m_exportador;
}

void TF_RelatorioExportar::FormCreate(QObject *Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    exportador();
}

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject *Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    delete m_exportador.data();
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    if (SaveDialog1->Execute(this))
        caminho->setText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    const QString typed = caminho->text();
    if (exporting::isExportPathMissing(typed)) {
        ui::MessageDialog::information(exporting::exportPathMissingMessage(), this);
        caminho->setFocus();
        return;
    }
    const exporting::ExportFormat format = exporting::exportFormatAt(cxComboFormaExportar->currentIndex());
    TF_Print_Form5 *exportador = this->exportador();
    if (format == exporting::ExportFormat::Excel) {
        exportador->XLS.setDisplayFormats(FormatosExibicao);
        exportador->exportar_excel2(Q_Registro, exporting::exportTargetPath(format, typed));
    } else {
        exportador->exportar_pdf(ppRelatorio, exporting::exportTargetPath(format, typed));
    }
}
