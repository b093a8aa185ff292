#pragma once

#include "FieldDescriptor.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

class DatabaseConnection;
class LookupBox;
class QPushButton;
class QStandardItemModel;
class TableDataset;
class TStretchScroll;

// What makes one record dialog: its window, its fields and, for an Edit dialog, its row.
struct RecordDialogSpec
{
    enum class TitleBar
    {
        Buttons,    // system menu, minimise, maximise and close (close acts as Cancel)
        CaptionOnly // no buttons: the dialog is left through its buttons and keys
    };

    QString name;                  // the window's object name ("frmNewVendor")
    QString caption;               // "Vendor Details"
    QString storageSection;        // form-storage section ("VX_Dlg_NewVendor"); "" for none
    QList<FieldDescriptor> fields; // in tab order
    QString stretchControl;        // the memo that takes the height left over ("memNotes")
    int minVertRange = 0;          // the scroll box's least height (see TStretchScroll)
    int minimumWidth = 0;          // the window's least size in pixels; 0: what it needs
    int minimumHeight = 0;
    TitleBar titleBar = TitleBar::Buttons;
    // Enter confirms (runs OK) outside memos; false: Enter only presses a focused button. Esc
    // cancels either way.
    bool enterConfirms = true;
    int helpContext = 0; // the Help button's page
    int f1Context = 0;   // F1's page; 0 for none
    // The dialog's table, by any spelling: column sizes, suggestions and the row of an Edit
    // dialog. "" for a dialog without one.
    QString table;
    QString keyColumn = QStringLiteral("ID");
    QString recordName; // the kind of row in messages ("vendor", "machine")
    // The lookup switch of the suggestion lists (TfrmOptions::ComputerLookupsOn and the
    // like); null: the lists are always filled.
    bool (*lookupsOn)() = nullptr;
    // A text above the fields (a question the fields answer); "" for none.
    QString heading;
    // Rows left out of a lookup's list, by the list and the row's key (the machine a part
    // comes from).
    QHash<const LookupDescriptor*, int> excludedKeys;
    // Edit mode: columns OK writes with these values besides the fields' ("Done" = true when
    // a job is completed).
    QList<std::pair<QString, QVariant>> fixedValues;
};

// The base of the record dialogs. It builds the labelled controls of the fields in a
// stretching scroll box with "OK", "Cancel" and "Help" at the bottom right, centres the window
// on its screen, keeps its placement in form storage, and handles the keys (Esc cancels, Enter
// confirms except in a memo, Enter on a focused button presses it), F1 and the Help button.
// The first show puts the focus on the first field that takes it.
//
// Each label is named "lbl" + its control's name unless the field names it. Lookup boxes read their
// descriptor's list at creation; fields follow their enabledBy, shownBy and defaultFrom fields
// (FieldDescriptor).
//
// New mode: the subclass fills its record object from the values and hands it to its record
// library in store(). Edit mode: editWithId() reads the row through a table dataset filtered to
// its key and runs the dialog; OK posts the dialog's columns, which writes only those that
// changed and refuses another user's change (Dataset::post).
//
// OK refuses an empty required field with the field's message, and text that is not a date or
// names no vendor with a message; any failure of the store or the write is shown. Every
// refusal and failure leaves the dialog open with everything the user typed. Cancel, Esc and
// the title bar's close discard. Both OK and Cancel end the modal run with the result
// Rejected: callers re-read their lists instead of reading it.
//
// The dialog opens its own connection to the database directory (GetNetworkDirectory) when
// it has lists to show or a row to edit; the constructor raises AppError when that fails.
class RecordDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        New,
        Edit
    };
    // The values of a dialog's fields, one per field in the order of RecordDialogSpec::fields (null
    // for a field that is only shown).
    using FieldValues = QList<QVariant>;

    RecordDialog(const RecordDialogSpec& spec, Mode mode, QWidget* parent);
    ~RecordDialog() override;

    const RecordDialogSpec& spec() const { return m_spec; }
    Mode mode() const { return m_mode; }

    // The control of a field (or a side button) by object name; null when there is none.
    template <class T = QWidget> T* control(const QString& name) const
    {
        return findChild<T*>(name);
    }

    // Edit mode: reads the row with that key into the controls and runs the dialog modally.
    // When no row has the key, says so and does not open. Raises AppError when the row cannot
    // be read.
    void editWithId(int id);
    // Edit mode: the first half of editWithId(): reads the row into the controls, or says
    // that no row has the key and returns false.
    bool locateRecord(int id);

    // OK: checks, stores or writes, and closes. Raises AppError for what it refuses after the
    // required fields (which it reports itself); the dialog then stays open.
    void ok();
    // Cancel: discards and closes.
    void cancel();

    // The lists of the lookup boxes, re-read (after a row was added). Each box keeps its key.
    void reloadLookups();

    // Shows value (in the form of the field's kind, see FieldKind) in the field's control; a
    // read-only field takes a text. Raises AppError when the form has no such field.
    void showValue(const QString& control, const QVariant& value);
    // The shown text of the row of lookup's table whose key is key; "" when key is below 0 or
    // names no row. Reads through the dialog's connection; raises AppError when it cannot.
    QString shownText(const LookupDescriptor& lookup, int key);

    // Esc, the title bar's close and QDialog's own cancel come here: cancel().
    void reject() override;

protected:
    // The first show puts the focus on the first field that takes it.
    void showEvent(QShowEvent* event) override;

    // New mode: store the values (in the order of the dialog's fields). Raise AppError to keep the
    // dialog open.
    virtual void store(const FieldValues& values);

    // New mode, for subclasses: the members of record named by the fields, into the controls.
    void showObject(const TInventoryItem& record);
    // Edit mode, after locateRecord() found the row: the row's value of a column.
    QVariant rowValue(const QString& column);
    // Runs once locateRecord() has shown the row, before the dialog opens (read-only boxes
    // that show more than a column of the row fill themselves here).
    virtual void recordLocated() {}
    // Copies values into record's members and runs work (the library call); when work raises,
    // the members are put back as they were before the error goes on.
    void storeInto(TInventoryItem& record, const FieldValues& values,
                   const std::function<void()>& work);

private:
    void buildWindow();
    QWidget* buildControl(const FieldDescriptor& field);
    QWidget* withButton(const FieldDescriptor& field, QWidget* control);
    void fillSuggestions();
    QStandardItemModel* readLookup(const LookupDescriptor& lookup);
    void addRow(void (*add)(QWidget* parent));
    void linkDependencies();
    const FieldDescriptor& fieldOf(const QString& control) const;
    void setFieldEnabled(const QString& name, bool enabled);
    void setFieldShown(const QString& name, bool shown);
    void follow(const FieldDescriptor& field, const QString& sourceName,
                void (RecordDialog::*apply)(const QString&, bool));
    bool isOn(const FieldDescriptor& source) const;
    bool isHidden(const FieldDescriptor& field) const;
    static QVariant emptyValue(FieldKind kind);
    void onChange(const FieldDescriptor& field, const std::function<void()>& changed);
    DatabaseConnection& database();

    bool isEmpty(const FieldDescriptor& field) const;
    QVariant read(const FieldDescriptor& field) const;
    void display(const FieldDescriptor& field, const QVariant& value);
    FieldValues readAll() const;

    RecordDialogSpec m_spec;
    Mode m_mode;
    std::unique_ptr<DatabaseConnection> m_db;
    std::unique_ptr<TableDataset> m_row;      // Edit mode; goes before the connection
    QList<QStandardItemModel*> m_lookupLists; // one per lookup descriptor of the fields
    TStretchScroll* m_scroll = nullptr;
    QHash<QString, QWidget*> m_cells;  // by control name: what the field's grid cell holds
    QHash<QString, QWidget*> m_labels; // by control name; check boxes have none
    bool m_focusedOnce = false;
};
