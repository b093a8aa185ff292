#pragma once

// Typing into the controls of a record dialog by object name.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

// Puts text into the named line edit, memo or combo box, as if typed.
inline void enter(QWidget* dialog, const QString& name, const QString& text)
{
    QWidget* control = dialog->findChild<QWidget*>(name);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
    else
        qFatal("No text control named %s", qPrintable(name));
}

// Types text into the named line edit, memo or editable combo box with real key presses, in
// place of what it held (Ctrl+A first), as the user does.
inline void typeInto(QWidget* dialog, const QString& name, const QString& text)
{
    QWidget* control = dialog->findChild<QWidget*>(name);
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        control = combo->lineEdit();
    if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QPlainTextEdit*>(control))
        qFatal("No text control named %s", qPrintable(name));
    control->setFocus();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
}

// The text of the named line edit, memo or combo box.
inline QString textOf(QWidget* dialog, const QString& name)
{
    QWidget* control = dialog->findChild<QWidget*>(name);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    qFatal("No text control named %s", qPrintable(name));
}

inline void click(QWidget* dialog, const char* button)
{
    dialog->findChild<QAbstractButton*>(QLatin1String(button))->click();
}
