// SPDX-License-Identifier: MIT
#include "NumEdit.h"

#include "FocusExit.h"

#include "core/floatformat.h"
#include "core/formatsettings.h"
#include "ui/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>

namespace {

constexpr QChar Backspace(8);
constexpr QChar CtrlC(3);
constexpr QChar CtrlV(22);
constexpr QChar CtrlX(24);

// The key being filtered. One for all boxes: keys are handled one at a time on the
// user-interface thread, and every step of the filter may cancel it (set it to 0).
QChar pendingKey;

QChar decimalSeparator()
{
    return core::formatSettings().decimalSeparator;
}

// The value is a double, which holds any number of 15 significant digits exactly and shows it
// again with the same digits; a 16th digit would come back changed (123456789012345678 as
// 123.456.789.012.346.000). So the box takes no more.
constexpr int MaxSignificantDigits = 15;

// The digits from the first to the last that is not 0, among those Value() reads: the digits
// of the text, those after a second decimal separator left out.
int significantDigits(const QString &text)
{
    const QChar separator = decimalSeparator();
    QString digits;
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (c == separator && hasSeparator)
            break;
        else if (c == separator)
            hasSeparator = true;
    }
    const auto nonZero = [](QChar c) { return c != QLatin1Char('0'); };
    const auto first = std::find_if(digits.cbegin(), digits.cend(), nonZero);
    if (first == digits.cend())
        return 0;
    const auto last = std::find_if(digits.crbegin(), digits.crend(), nonZero);
    return int(std::distance(first, last.base()));
}

// Refuses any edit (a typed digit, a paste) that would leave more digits than the value holds;
// the box beeps for it as for any refused key.
class DigitLimit : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return significantDigits(input) <= MaxSignificantDigits ? Acceptable : Invalid;
    }
};

// The character a key event types, as the filter sees it: Backspace and the clipboard
// keys as their control characters, other control keys as theirs (refused later), keys that
// type nothing (arrows, Delete, Home...) as 0 so that they bypass the filter.
QChar typedChar(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return Backspace;
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        return {};
    }
    const QString text = event->text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new DigitLimit(this));
    connect(this, &QLineEdit::inputRejected, this, [this] { beep(); });
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    if (alignment == this->alignment())
        return;
    QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(int decimals)
{
    const double value = Value();
    m_decimals = std::clamp(decimals, 0, 255);
    setValue(value);
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

// Only digits and the first decimal separator count; a leading '-' negates. So a lone '-',
// a lone separator and an empty text read as 0, and pasted text never fails.
double TNumEdit::Value() const
{
    const QString text = this->text();
    if (!objectName().isEmpty() && text == objectName())
        return 0;
    const QChar separator = decimalSeparator();
    QString work = QStringLiteral("0");
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            work += c;
        } else if (c == separator && !hasSeparator) {
            work += c;
            hasSeparator = true;
        }
    }
    double value = 0;
    core::tryStrToFloat(work, value);
    if (work != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value;
}

void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::fixedText(double value) const
{
    QString format = QStringLiteral("0");
    if (m_decimals > 0)
        format += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return core::formatFloat(format, value);
}

QString TNumEdit::paintedText() const
{
    if (!m_showSeparator)
        return fixedText(Value());
    QString format = QStringLiteral("#,0");
    if (m_decimals > 0)
        format += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return core::formatFloat(format, Value());
}

void TNumEdit::beep()
{
    QApplication::beep();
    emit beeped();
}

bool TNumEdit::wholeTextSelected() const
{
    return selectedText().size() == text().size();
}

int TNumEdit::caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

// The box keeps the window's width as its limit, as an edit without horizontal scrolling does.
bool TNumEdit::fitsWidth(const QString &text) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    const int room = contents.width() - margins.left() - margins.right() - 4;
    return fontMetrics().horizontalAdvance(text) <= room;
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        int key = event->key();
        bool done = false;
        ui::dispatch(this, [&] {
            OnKeyDown(this, key, event->modifiers());
            done = true;
        });
        if (!done || key == 0)
            return;
    }
    const QChar typed = typedChar(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    pendingKey = typed;
    if (OnKeyPress) {
        // A handler that fails drops the key, as an aborted key message would.
        bool done = false;
        ui::dispatch(this, [&] {
            OnKeyPress(this, pendingKey);
            done = true;
        });
        if (!done)
            pendingKey = QChar();
    }
    filterKey();
    const QChar key = pendingKey;
    pendingKey = QChar();
    if (key.isNull())
        return;
    if (key == Backspace || key == CtrlC || key == CtrlV || key == CtrlX) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QString after = text();
    after.replace(caret(), selectedText().size(), key);
    if (!fitsWidth(after))
        return;
    insert(QString(key));
}

// Steps in order over the one pending key; each may cancel it.
void TNumEdit::filterKey()
{
    if (pendingKey.isNull())
        return;
    const QChar separator = decimalSeparator();
    if (pendingKey == QLatin1Char(',') || pendingKey == QLatin1Char('.'))
        pendingKey = separator;

    const bool allowed = (pendingKey >= QLatin1Char('0') && pendingKey <= QLatin1Char('9')) ||
                         pendingKey == QLatin1Char(',') || pendingKey == QLatin1Char('-') ||
                         pendingKey == QLatin1Char('.') || pendingKey == Backspace || pendingKey == CtrlC ||
                         pendingKey == CtrlV || pendingKey == CtrlX;
    // Nothing may stand in front of the minus sign.
    const bool beforeMinus =
        Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && pendingKey != QLatin1Char('-');
    if (!allowed || beforeMinus || (pendingKey == separator && m_decimals == 0)) {
        pendingKey = QChar();
        beep();
        return;
    }

    QString text = this->text();
    if (pendingKey == QLatin1Char('-')) {
        if (wholeTextSelected())
            return;
        const int position = caret();
        const double value = Value();
        if (value > 0)
            text.prepend(QLatin1Char('-'));
        else if (value < 0)
            text.remove(0, 1);
        const int moved = text.size() - this->text().size();
        setText(text);
        setCursorPosition(position + moved);
        pendingKey = QChar();
        return;
    }

    if (pendingKey == separator) {
        if (wholeTextSelected())
            return;
        const int existing = text.indexOf(separator);
        if (existing >= 0) {
            setCursorPosition(existing + 1);
            pendingKey = QChar();
            return;
        }
        // The new separator never gets more than Decimals digits behind it.
        const int position = caret();
        if (text.size() - position > m_decimals) {
            setText(text.left(position + m_decimals));
            setCursorPosition(position);
        }
        return;
    }

    // A digit in a full decimal part replaces the last digit, or is refused at the end.
    // Backspace and the clipboard keys act as they do anywhere else.
    if (!pendingKey.isDigit())
        return;
    const int separatorAt = text.indexOf(separator);
    const int position = cursorPosition();
    if (separatorAt < 0 || position <= separatorAt || hasSelectedText() ||
        text.size() - separatorAt - 1 < m_decimals)
        return;
    if (position < text.size()) {
        text.chop(1);
        setText(text);
        setCursorPosition(position);
    } else {
        pendingKey = QChar();
        beep();
    }
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(event);
    selectAll();
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
    if (OnEnter)
        ui::dispatch(this, [this] { OnEnter(this); });
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // The press that gives the focus selects everything; later presses place the caret.
    QLineEdit::mousePressEvent(event);
    if (m_selectOnPress && event->button() == Qt::LeftButton)
        selectAll();
    m_selectOnPress = false;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnPress = false;
    if (!rangeCheck())
        return; // the focus stays here, so there is no exit
    QLineEdit::focusOutEvent(event);
    update();
    if (OnExit)
        TFocusExit::run(this, [this] { OnExit(this); });
}

bool TNumEdit::rangeCheck()
{
    if (MaxValue == 0 && MinValue == 0)
        return true;
    const double value = Value();
    if (MinValue <= value && value <= MaxValue)
        return true;
    if (OnOutOfRange)
        TFocusExit::run(this, [this] { OnOutOfRange(this); });
    else
        beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins());
    // Two pixels: the horizontal margin a line edit keeps around its text.
    constexpr int margin = 2;
    const QString shown = paintedText();
    const int width = painter.fontMetrics().horizontalAdvance(shown);
    int x = area.left() + margin;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        x = area.right() - width - margin - 1;
    else if (horizontal & Qt::AlignHCenter)
        x = (area.left() + area.right() - width) / 2;
    painter.setClipRect(area);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect textRect(x, area.top(), width + 1, area.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
