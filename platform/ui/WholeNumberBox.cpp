#include "WholeNumberBox.h"

#include "db/StoredValue.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace {
// Enough digits for any 32-bit number and a few more, so a number one digit too long is still
// shown (and refused) rather than its last key dropped.
constexpr int MaxDigits = 15;
} // namespace

WholeNumberBox::WholeNumberBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    setRange(0, 99);
    setValue(0);
    connect(lineEdit(), &QLineEdit::textChanged, this, &WholeNumberBox::textChanged);
}

void WholeNumberBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    updateGeometry();
    update();
}

void WholeNumberBox::setValue(int value)
{
    lineEdit()->setText(QString::number(value));
}

std::optional<qint64> WholeNumberBox::typedNumber() const
{
    bool ok = false;
    const qint64 number = text().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<int> WholeNumberBox::value() const
{
    const std::optional<qint64> number = typedNumber();
    if (!number || *number < m_minimum || *number > m_maximum)
        return std::nullopt;
    return int(*number);
}

QString WholeNumberBox::rangeMessage(const QString& fieldName) const
{
    const QString what = text().isEmpty() ? QStringLiteral("the box is empty")
                                          : text() + QStringLiteral(" is beyond them");
    return StoredValue::rangeRefusal(fieldName, m_minimum, m_maximum, what);
}

QValidator::State WholeNumberBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos)
    const bool signedRange = m_minimum < 0;
    const qsizetype digitsFrom = signedRange && input.startsWith(QLatin1Char('-')) ? 1 : 0;
    const QStringView digits = QStringView(input).mid(digitsFrom);
    if (digits.size() > MaxDigits)
        return QValidator::Invalid;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    }
    // Out of range is still acceptable to the box: it stays as typed, and the caller refuses it.
    return digits.isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
}

void WholeNumberBox::fixup(QString& input) const
{
    // Nothing is corrected behind the user's back.
    Q_UNUSED(input)
}

void WholeNumberBox::stepBy(int steps)
{
    const qint64 from = std::clamp<qint64>(typedNumber().value_or(m_minimum), m_minimum, m_maximum);
    setValue(int(std::clamp<qint64>(from + steps, m_minimum, m_maximum)));
    selectAll();
}

QAbstractSpinBox::StepEnabled WholeNumberBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::optional<qint64> number = typedNumber();
    if (!number)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (*number < m_maximum)
        enabled |= StepUpEnabled;
    if (*number > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QSize WholeNumberBox::sizeHint() const
{
    // As wide as the widest number of the range, as QSpinBox sizes itself.
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(QString::number(m_minimum)),
                                   metrics.horizontalAdvance(QString::number(m_maximum))) +
                          metrics.horizontalAdvance(QLatin1Char(' '));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(textWidth + 4, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize WholeNumberBox::minimumSizeHint() const
{
    return sizeHint();
}
