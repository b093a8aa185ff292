#pragma once

#include "EditorAdapter.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Dataset;
class QWidget;

// Binds one editor to one field of a dataset's current row.
// - It shows the current row's value (blank without a row) whenever the row, its values or
//   the dataset's state change; showing a value never starts an edit.
// - A change by the user puts the row in edit state and sets the field's pending value; when
//   that is refused (no row, a read-only list) the error is shown (error guard) and the
//   editor shows the field's value again.
// - The editor is read-only when the dataset cannot be modified or the field cannot be
//   written (keys, lookups, calculated fields), and takes no more characters than the field.
// The link is a child of the editor and owns its adapter; it does not own the dataset.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    FieldLink(std::unique_ptr<EditorAdapter> adapter, Dataset* dataset, const QString& fieldName);

    // A link through the built-in adapter of the editor's type (EditorAdapter::forWidget).
    // Throws AppError for an editor type without one.
    static FieldLink* bind(QWidget* editor, Dataset* dataset, const QString& fieldName);

    const QString& fieldName() const { return m_fieldName; }

    // Undoes the user's change of this field: its pending value goes back to the row as read
    // (the edit ends when nothing else is pending) and the editor shows that value again.
    // Throws AppError when the dataset refuses.
    void undo();
    EditorAdapter& adapter() const { return *m_adapter; }

private:
    bool showsDerivedValue() const;
    void showValue();
    void onUserChange();
    void onFieldValueChanged(const QString& fieldName);

    std::unique_ptr<EditorAdapter> m_adapter;
    QPointer<Dataset> m_dataset;
    QString m_fieldName;
    bool m_applying = false; // the user's change is being applied to the dataset
};
