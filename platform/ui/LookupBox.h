#pragma once

#include <QComboBox>
#include <QPointer>

// A keyed drop-down: shows one column of a list of rows (a vendor's "Organisation") and keeps
// the key of the chosen row (its "ID"). Works over any item model: a QStandardItemModel, a
// QSqlQueryModel or the dataset layer's grid model. The model is not owned and is never
// written to; rows it fetches lazily are fetched as needed to find a key, but never from
// inside the model's own change notices: a key beyond the rows read when the list changes is
// looked for once the notice is over (from the event loop).
//
// -1 is no row: a blank box. A key that no row has shows blank, and id() keeps reporting that
// key until the user changes the box, so merely showing a record never rewrites its key.
// isBlank() tells what the box shows, for callers that require a choice.
//
// By default the user only chooses from the list (Delete or Backspace blanks the box). With
// typing allowed the user may also type: the typed text is matched against the list, exactly
// or else without regard to letter case (the first matching row wins), and text that names
// no row is refused by id(), never taken as "no row".
class LookupBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupBox(QWidget* parent = nullptr);

    // The rows to choose from. The key is the keyRole data of keyColumn (an integer); the
    // box shows displayColumn. Keeps the present key and shows its row in the new list.
    void setLookupModel(QAbstractItemModel* model, int keyColumn, int displayColumn,
                        int keyRole = Qt::DisplayRole);
    // The column whose horizontal header reads name (letter case ignored); -1 when none does.
    static int columnNamed(const QAbstractItemModel* model, const QString& name);

    bool typingAllowed() const { return isEditable(); }
    void setTypingAllowed(bool allowed);
    // The message for typed text that names no row; %1 is the text.
    // Default: "'%1' is not in the list".
    void setNoMatchMessage(const QString& message) { m_noMatchMessage = message; }

    // The key: as given by setId() until the user changes the box, then the chosen row's key,
    // or -1 for a blank box. With typing allowed, typed text is looked up; raises AppError
    // with the no-match message when no row matches (the text stays in the box).
    int id() const;
    // Shows the row with that key, or blank when no row has it (-1 included).
    void setId(int id);
    // Nothing shown (no row chosen, no text typed).
    bool isBlank() const;

Q_SIGNALS:
    // The user chose a row, typed, or blanked the box. setId() does not emit it.
    void idEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Source
    {
        Given,
        Chosen,
        Typed
    };

    // Whether finding a key's row may read on in a list that reads lazily: now, or only once
    // the list's change notice being handled is over.
    enum class Reading
    {
        Now,
        Deferred
    };

    int keyAt(int row) const;
    int rowOfKey(int key, Reading reading) const;
    int rowOfText(const QString& text) const;
    void showState(Reading reading = Reading::Now);
    void readOnLater();
    void userChose(int row);

    QPointer<QAbstractItemModel> m_model;
    int m_keyColumn = 0;
    int m_keyRole = Qt::DisplayRole;
    int m_id = -1;
    Source m_source = Source::Given;
    QString m_typed;
    bool m_readOnPending = false;
    QString m_noMatchMessage = QStringLiteral("'%1' is not in the list");
};
