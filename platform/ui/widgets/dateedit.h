// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QLineEdit>
#include <QVariant>

class QCalendarWidget;

namespace ui {

// A date field that may be empty. The date is typed through a mask made from the short date
// format (two digits for day and month, four for the year: "99/99/9999"), or picked in a
// calendar that drops down from the button at its right (or with Alt+Down). An empty field
// reads as Null. A date that cannot be read when the focus leaves (31/02, a half-typed one)
// is refused where it was typed: a beep, the text stays as typed and the focus comes back to
// the field, so that it can be put right; the value stays the last valid one meanwhile, and
// hasRefusedText() tells an action that must not run on it.
class DateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // A QDate, or a null QVariant for an empty field.
    QVariant value() const;
    void setValue(const QVariant &value);
    QDate date() const; // invalid when empty
    void setDate(const QDate &date);
    void clear();

    // Whether the text is a date that cannot be read (the value is then an older one).
    bool hasRefusedText() const;

    void showCalendar();
    QCalendarWidget *calendar() const;

signals:
    void valueChanged(const QVariant &value);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyFormat();
    QDate parse(const QString &text, bool *empty) const;
    void commit();

    QString m_qtFormat; // the short date format in Qt's tokens, with fixed widths
    QVariant m_value;
    class QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace ui
