// SPDX-License-Identifier: MIT
#include "pagesetup.h"

#include <QPageSize>

namespace report {

PageSetup::PageSetup()
    : m_paperSize(210, 297), m_margins(6.35, 6.35, 6.35, 6.35), m_printerName(QStringLiteral("Default")),
      m_binName(QStringLiteral("Default"))
{
}

double PageSetup::pageWidth() const
{
    return m_orientation == QPageLayout::Landscape ? m_paperSize.height() : m_paperSize.width();
}

double PageSetup::pageHeight() const
{
    return m_orientation == QPageLayout::Landscape ? m_paperSize.width() : m_paperSize.height();
}

QPageLayout PageSetup::pageLayout() const
{
    // A size within a fraction of a millimetre of a standard one (210.079 x 296.863) is
    // taken as that paper, so printers pick the right tray.
    const QPageSize size(m_paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, m_orientation, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace report
