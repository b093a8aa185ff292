#pragma once

#include <QAbstractSpinBox>

#include <optional>

// A spin box for whole numbers that shows exactly what was typed. Only digits (and a leading
// minus when the range goes below 0) can be typed; a number outside the range stays in the box
// as typed, never put back to the last value or cut to fit, so the caller refuses it with
// rangeMessage() instead of storing a number the user did not see. The arrows and the Up and
// Down keys step within the range.
class WholeNumberBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberBox(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setMinimum(int minimum) { setRange(minimum, std::max(minimum, m_maximum)); }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Shows the number (outside the range too: a stored value is shown as it is).
    void setValue(int value);
    // The typed number when it is one within the range; nullopt for an empty box or a number
    // outside the range.
    std::optional<int> value() const;
    // The refusal of what the box holds, naming the field and the range:
    // "\"Licenses\" takes numbers from 1 to 2147483647; 0 is beyond them."
    QString rangeMessage(const QString& fieldName) const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The text changed, by typing, stepping or setValue().
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    std::optional<qint64> typedNumber() const;

    int m_minimum = 0;
    int m_maximum = 99;
};
