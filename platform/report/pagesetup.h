// SPDX-License-Identifier: MIT
#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

namespace report {

// Paper, orientation, margins and the printer a report asks for. Sizes are millimetres;
// the paper size is given as the sheet stands in portrait and turned by the orientation.
class PageSetup
{
public:
    PageSetup();

    QSizeF paperSize() const { return m_paperSize; }
    void setPaperSize(const QSizeF &portraitMm) { m_paperSize = portraitMm; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // Margins in millimetres (left, top, right, bottom).
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; }

    // "Default" means the system's default printer and its default bin.
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    QString binName() const { return m_binName; }
    void setBinName(const QString &name) { m_binName = name; }

    // The sheet as it is printed, orientation applied.
    double pageWidth() const;
    double pageHeight() const;
    // Width between the left and right margins.
    double printableWidth() const { return pageWidth() - m_margins.left() - m_margins.right(); }

    // The layout to hand to a paint device: the whole sheet, no margins, since the page
    // list places everything from the sheet's corner.
    QPageLayout pageLayout() const;

private:
    QSizeF m_paperSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins;
    QString m_printerName;
    QString m_binName;
};

} // namespace report
