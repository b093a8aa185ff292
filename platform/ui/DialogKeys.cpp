#include "DialogKeys.h"

#include "ErrorGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

DialogKeys* DialogKeys::install(QWidget* dialog, std::function<void()> confirm,
                                std::function<void()> cancel)
{
    return new DialogKeys(dialog, std::move(confirm), std::move(cancel));
}

DialogKeys::DialogKeys(QWidget* dialog, std::function<void()> confirm, std::function<void()> cancel)
    : QObject(dialog), m_confirm(std::move(confirm)), m_cancel(std::move(cancel))
{
    dialog->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A multi-line field takes Enter itself, so only keys its controls left alone arrive here
    // (before the dialog's own default-button handling).
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        ErrorGuard::run(m_cancel);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button (Cancel, Help, a side button) is pressed, never taken for OK.
        // (Check boxes are fields: Enter there confirms.)
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && !qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) &&
            button->window() == watched) {
            button->click();
            return true;
        }
        ErrorGuard::run(m_confirm);
        return true;
    }
    default:
        return false;
    }
}
