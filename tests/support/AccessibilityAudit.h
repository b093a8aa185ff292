#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

// What a screen reader finds in a window: the controls a user can reach (shown, enabled, taking
// the focus) that it would announce without a name, as "objectName (class)"; an unnamed inner
// part goes by its nearest named parent ("panel > (QLineEdit)").
inline QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() || !widget->isEnabled())
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        if (iface && !iface->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        QString name = widget->objectName();
        for (QWidget* up = widget->parentWidget(); name.isEmpty() && up; up = up->parentWidget())
            name = up->objectName().isEmpty() ? QString() : up->objectName() + QStringLiteral(" >");
        unnamed << QStringLiteral("%1 (%2)").arg(name, widget->metaObject()->className());
    }
    return unnamed;
}
