/*
 * Derives a screen-reader name from a caption and sets it on the control and on the inner widgets
 * that take its keys.
 */
#include "AccessibleName.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

namespace AccessibleName {

void set(QWidget* control, const QString& text)
{
    if (!control)
        return;
    // Worked: "Fish && &Chips" becomes "Fish & Chips". Escaped pairs are parked on a control
    // character while the single ampersands are removed.
    QString name = text;
    // "&&" stands for one ampersand; a single one marks the mnemonic.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    control->setAccessibleName(name);
    if (QWidget* proxy = control->focusProxy())
        proxy->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->view()->setAccessibleName(name);
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        // The first QLineEdit found among the spin box's descendants.
        if (auto* line = spin->findChild<QLineEdit*>())
            line->setAccessibleName(name);
    }
}

} // namespace AccessibleName
