#pragma once

#include "FieldDescriptor.h"
#include "StretchScroll.h"

#include <QHash>
#include <QList>

class Dataset;
class LookupBox;
class QAbstractItemModel;
class QKeyEvent;
class QToolButton;
class WholeNumberBox;

// A detail panel of the main window: a stretching scroll box holding one labelled control per
// field of a dataset's current row, bound through field links, so that a control writes only
// when the user changes it. The last memo is the stretched control. The controls keep their
// left edge and widen with the panel.
//
// Keys, as data-aware controls have them: Esc undoes the focused control's edit of its field
// (the row leaves edit state when nothing else is pending), and Enter posts the row's edit
// (a failure is shown and the edit kept). In a multi-line field Enter is a new line.
//
// Before the row is posted each Count field must hold a number within its range, and each
// Vendor field typed text that names a vendor; otherwise the post is refused with a message
// naming the field, and the edit stays as typed.
class DetailPanel : public TStretchScroll
{
    Q_OBJECT

public:
    enum class Editor
    {
        Text,        // one-line edit
        Memo,        // multi-line edit of a few lines
        Notes,       // multi-line edit that takes the height left (the stretched control)
        Date,        // date box; blank is no date
        Count,       // whole number box taking Field::minimum to Field::maximum
        Vendor,      // keyed drop-down over the vendor list; blank for an unknown key
        Status,      // drop-down of "OK" and "Needs Checking" that shows and keeps any text
        Display,     // read-only text
        DisplayNotes // read-only multi-line text that takes the height left
    };

    struct Field
    {
        const char* caption; // label text, as shown
        const char* field;   // field of the dataset
        Editor editor;
        int minimum = 0; // a Count's range
        int maximum = 0;
    };

    // name: the panel's objectName; the controls are named after it and their field
    // ("tabParts" panel: "tabParts.Serial Number"). minVertRange: the designed minimum height
    // of the content, raised to what the controls need when they need more. vendorList: the
    // rows Vendor drop-downs choose from (not owned; null when no field is a Vendor).
    DetailPanel(const QString& name, Dataset* dataset, const QList<Field>& fields, int minVertRange,
                QAbstractItemModel* vendorList, QWidget* parent = nullptr);

    // The control bound to a field; null when the panel has none.
    QWidget* editor(const QString& field) const { return m_editors.value(field); }

    // Puts a small flat button beside the label of a field and returns it (owned by the panel).
    QToolButton* addLabelButton(const QString& field, const QString& name, const QIcon& icon,
                                const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Esc and Enter that the focused control left unhandled; true when taken.
    bool dataKey(const QKeyEvent& key);
    // Raises AppError for a Count outside its range or typed text that names no vendor.
    void checkBeforePost();
    QWidget* makeEditor(const Field& field, QAbstractItemModel* vendorList);
    FieldDescriptor descriptor(const Field& field) const;

    Dataset* m_dataset;
    QHash<QString, QWidget*> m_editors;
    QList<LookupBox*> m_lookups;
    QList<std::pair<WholeNumberBox*, QString>> m_counts; // with their fields
};
