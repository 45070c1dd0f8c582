// SPDX-License-Identifier: MIT
#pragma once

#include "report/textcomponent.h"

#include <QStringList>

namespace report {

// Text of several lines: a fixed text or a field of the current row, wrapped at word
// boundaries to the box width (a word wider than the box is broken), one page item per
// line. A stretching memo in a stretching band takes as many lines as it needs, makes the
// band taller and pushes the components below it down; otherwise the lines that do not fit
// its box are left out.
class Memo : public TextComponent
{
public:
    Memo();

    QString plainText() const { return m_text; }
    void setPlainText(const QString &text) { m_text = text; }
    // When set, the text comes from this field of the current row instead.
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    // Empty lines of the text print as empty lines; otherwise they are dropped.
    bool keepEmptyLines() const { return m_keepEmptyLines; }
    void setKeepEmptyLines(bool keep) { m_keepEmptyLines = keep; }
    bool stretches() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;
    bool growsBand() const override { return m_stretch; }

    // The lines the text makes in `width` millimetres.
    QStringList wrap(const QString &text, double width) const;

protected:
    QString text(LayoutContext &context) override;

private:
    QString m_text;
    QString m_fieldName;
    bool m_wordWrap = true;
    bool m_keepEmptyLines = true;
    bool m_stretch = true;
    int m_field = -1;
};

} // namespace report
