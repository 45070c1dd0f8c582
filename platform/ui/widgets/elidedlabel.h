// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace ui {

// A one-line label of fixed width that never cuts its text mid-letter: a text wider than the
// label ends with an ellipsis within it, and the whole text is its tool tip. text() is always
// the whole text, so code that reads the label gets what was set.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // What the label paints: the text, or its start and an ellipsis.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
