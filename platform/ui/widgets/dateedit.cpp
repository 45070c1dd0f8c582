// SPDX-License-Identifier: MIT
#include "ui/widgets/dateedit.h"

#include "core/formatsettings.h"
#include "core/valuekind.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    applyFormat();
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("dropDown"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &DateEdit::commit);
}

// "dd/mm/yyyy" gives the mask "99/99/9999" (digits optional, so the field may be empty) and
// the Qt format "dd/MM/yyyy"; a short format with one-digit days or months still types two.
void DateEdit::applyFormat()
{
    const core::FormatSettings &fs = core::formatSettings();
    QString mask;
    m_qtFormat.clear();
    const QString format = fs.shortDateFormat.toLower();
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d')) {
            mask += QStringLiteral("99");
            m_qtFormat += QStringLiteral("dd");
        } else if (c == QLatin1Char('m')) {
            mask += QStringLiteral("99");
            m_qtFormat += QStringLiteral("MM");
        } else if (c == QLatin1Char('y')) {
            mask += QStringLiteral("9999");
            m_qtFormat += QStringLiteral("yyyy");
        } else {
            const QChar literal = c == QLatin1Char('/') ? fs.dateSeparator : c;
            for (int k = 0; k < run; ++k) {
                mask += QLatin1Char('\\') + QString(literal);
                m_qtFormat += QLatin1Char('\'') + QString(literal) + QLatin1Char('\'');
            }
        }
        i += run;
    }
    setInputMask(mask + QStringLiteral("; "));
}

QDate DateEdit::parse(const QString &text, bool *empty) const
{
    bool digits = false;
    for (const QChar c : text)
        digits = digits || c.isDigit();
    *empty = !digits;
    return digits ? QDate::fromString(text, m_qtFormat) : QDate();
}

QVariant DateEdit::value() const
{
    return m_value;
}

void DateEdit::setValue(const QVariant &value)
{
    QDate date;
    if (!value.isNull()) {
        date = core::valueKind(value.typeId()) == core::ValueKind::DateTime ? value.toDateTime().date()
                                                                            : value.toDate();
    }
    setDate(date);
}

QDate DateEdit::date() const
{
    return m_value.toDate();
}

void DateEdit::setDate(const QDate &date)
{
    const QVariant value = date.isValid() ? QVariant(date) : QVariant();
    setText(date.isValid() ? date.toString(m_qtFormat) : QString());
    if (value != m_value) {
        m_value = value;
        emit valueChanged(m_value);
    }
}

void DateEdit::clear()
{
    setDate(QDate());
}

bool DateEdit::hasRefusedText() const
{
    bool empty = false;
    return !parse(text(), &empty).isValid() && !empty;
}

// Takes what was typed; an unreadable date is refused and the field keeps it, with the focus.
void DateEdit::commit()
{
    bool empty = false;
    const QDate typed = parse(text(), &empty);
    if (!empty && !typed.isValid()) {
        QApplication::beep();
        // Back once the focus change under way is over; the text stays to be put right.
        QTimer::singleShot(0, this, [this] {
            if (hasRefusedText() && isVisible() && isEnabled())
                setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    setDate(typed);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    // A half-typed date fails the mask, and the line edit then sends no editingFinished.
    if (!hasAcceptableInput())
        commit();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QCalendarWidget *DateEdit::calendar() const
{
    return m_calendar;
}

void DateEdit::showCalendar()
{
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
            m_popup->hide();
            setDate(date);
            setFocus(Qt::PopupFocusReason);
        });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) {
            m_popup->hide();
            setDate(date);
            setFocus(Qt::PopupFocusReason);
        });
    }
    m_calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
