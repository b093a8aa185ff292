#pragma once

#include <QLineEdit>

class QCompleter;
class QStringListModel;

// Free text with suggestions: a text box that offers the values already stored in its column
// in a drop-down (the button at its right, Alt+Down or F4) and, while typing, those that begin
// with the typed text, letter case ignored. The box stores exactly what was typed: a
// suggestion replaces the text only when the user picks it.
class SuggestBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit SuggestBox(QWidget* parent = nullptr);

    // The values to offer, in the given order; empty values and repeats are left out. An empty
    // list (the dialog's lookup switch off) offers nothing; typing still works.
    void setSuggestions(const QStringList& values);
    QStringList suggestions() const;

    // Opens the drop-down with every suggestion.
    void showSuggestions();
    // The completer behind the drop-down; owned by the box.
    QCompleter* suggestionList() const { return m_completer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringListModel* m_values;
    QCompleter* m_completer;
};
