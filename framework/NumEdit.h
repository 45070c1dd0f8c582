// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

#include <functional>

// An edit box for one number. Typed keys are filtered so that only a well-formed number with
// at most Decimals decimal places can be entered; the minus key toggles the sign. Without the
// focus the box paints its value formatted (thousands separators when ShowSeparator is set).
// The text is the only state: Value is parsed from it on every read, so pasted text never
// needs checking. Separators come from core::formatSettings().
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)

public:
    using NotifyEvent = std::function<void(QObject *sender)>;
    using KeyPressEvent = std::function<void(QObject *sender, QChar &key)>;
    using KeyDownEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;

    explicit TNumEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment alignment);
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals); // 0 to 255
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    double Value() const;
    void setValue(double value);

    // Both 0: no range. Otherwise the value must lie within both bounds when the focus leaves.
    double MaxValue = 0;
    double MinValue = 0;

    // Raised when the range check fails; without it the box beeps.
    NotifyEvent OnOutOfRange;
    NotifyEvent OnEnter;
    // Not raised when the range check keeps the focus in the box.
    NotifyEvent OnExit;
    // Sees every typed character before the filter; setting it to 0 drops it.
    KeyPressEvent OnKeyPress;
    // Sees every key before anything else; setting it to 0 drops it.
    KeyDownEvent OnKeyDown;

    // What the box paints without the focus.
    QString paintedText() const;

signals:
    // The box refused a key or a value with the system sound.
    void beeped();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void beep();
    void filterKey();
    bool wholeTextSelected() const;
    int caret() const;
    bool rangeCheck();
    QString fixedText(double value) const;
    bool fitsWidth(const QString &text) const;

    int m_decimals = 2;
    bool m_showSeparator = true;
    bool m_selectOnPress = false;
};
