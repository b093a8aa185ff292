/*
 * A line edit whose QCompleter reads a QStringListModel owned by the box. setSuggestions() fills
 * the model, typing filters it by prefix, and the trailing drop button, Alt+Down and F4 all call
 * showSuggestions() to open the full list.
 */
#include "SuggestBox.h"

#include "DropDownIcon.h"
#include "ErrorGuard.h"
#include "PopupClickThrough.h"

#include <QAction>
#include <QCompleter>
#include <QKeyEvent>
#include <QSet>
#include <QStringListModel>

SuggestBox::SuggestBox(QWidget* parent)
    : QLineEdit(parent), m_values(new QStringListModel(this)),
      m_completer(new QCompleter(m_values, this))
{
    // A popup, never inline completion: inline completion would put the suggestion's letter
    // case into what the user typed.
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(m_completer);
    // Hooks the popup so that a press outside it, which would only close it, also reaches the
    // control under the pointer.
    PopupClickThrough::install(m_completer);

    QAction* drop = addAction(dropDownIcon(this), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actSuggestions"));
    connect(drop, &QAction::triggered, this, guarded([this] { showSuggestions(); }));
}

void SuggestBox::setSuggestions(const QStringList& values)
{
    QStringList kept;
    QSet<QString> seen;
    kept.reserve(values.size());
    for (const QString& value : values) {
        // Repeats are compared with letter case, so "Main" and "main" both stay; ["a", "", "b",
        // "a"] keeps ["a", "b"].
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            kept << value;
        }
    }
    m_values->setStringList(kept);
}

QStringList SuggestBox::suggestions() const
{
    return m_values->stringList();
}

void SuggestBox::showSuggestions()
{
    if (m_values->rowCount() == 0)
        return;
    setFocus();
    // An empty prefix makes complete() list every value rather than only those matching the typed
    // text.
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void SuggestBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        showSuggestions();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
