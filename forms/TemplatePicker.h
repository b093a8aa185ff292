#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class DatabaseConnection;
class Dataset;
class FittedGrid;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TableDataset;

// The base of the two template pickers: on the left a grid ("dxDBGrid1") of the templates'
// descriptions, on the right a read-only preview of the selected one under the label
// "Preview", and "Next", "Cancel" and "Help" at the bottom. The result is the chosen template's
// "ID", or -1 when nothing was chosen (Cancel, Esc, the title bar's close, or "Next" on an
// empty list). A double-click on the grid acts as "Next". Enter has no meaning of its own.
//
// The picker opens its own connection to the database directory (GetNetworkDirectory) and its
// datasets over it; the constructor raises AppError when that fails. Every preview control is
// read-only and follows its dataset's current row. The "Purchase Date" box shows today's date
// (the date a new record made from the template receives) each time the window is activated.
class TemplatePicker : public QDialog
{
    Q_OBJECT

public:
    struct Spec
    {
        QString name;           // the window's object name
        QString caption;        // the title bar
        QString storageSection; // form-storage section
        QString table;          // the templates' table, any spelling
        int helpContext = 0;    // the Help button's page
        int f1Context = 0;      // F1's page; 0 for none
        QString cancelButton;   // object names of the Cancel and Help buttons
        QString helpButton;
    };

    ~TemplatePicker() override;

    // Runs the picker modally and returns its result.
    int Execute();
    int result() const { return m_result; }
    TableDataset* templates() const { return m_templates; }

    // "Next": the selected template's key (-1 on an empty list), and close.
    void next();
    // "Cancel": -1, and close.
    void cancel();

protected:
    TemplatePicker(const Spec& spec, QWidget* parent);

    // For the subclasses' constructors, before open(). A table dataset over the picker's
    // connection, owned by the picker; opened by open() in the order of creation.
    TableDataset* addTable(const QString& table);
    // The column where the preview goes, below the label "Preview".
    QVBoxLayout* previewColumn() const { return m_preview; }
    // A form of labelled rows for preview controls.
    static QFormLayout* newForm();
    // A read-only line showing field of dataset's current row (a lookup field shows its text).
    QLineEdit* addShown(QFormLayout* form, const char* name, const char* label, Dataset* dataset,
                        const QString& field);
    // A read-only line showing a fixed text.
    QLineEdit* addFixed(QFormLayout* form, const char* name, const char* label,
                        const QString& text);
    // A read-only memo showing field of dataset's current row.
    QPlainTextEdit* addShownMemo(QFormLayout* form, const char* name, const char* label,
                                 Dataset* dataset, const QString& field);
    // The box that shows today's date at each activation.
    void setPurchaseDateBox(QLineEdit* box) { m_purchaseDate = box; }
    // Opens every dataset, sources of lookups first (the order of addTable), and shows the first
    // template.
    void open();

    void changeEvent(QEvent* event) override;

private:
    void showToday();

    Spec m_spec;
    int m_result = -1;
    std::unique_ptr<DatabaseConnection> m_db;
    // After the connection, so they go before it.
    std::vector<std::unique_ptr<Dataset>> m_datasets;
    TableDataset* m_templates = nullptr;
    FittedGrid* m_grid = nullptr;
    QVBoxLayout* m_preview = nullptr;
    QLineEdit* m_purchaseDate = nullptr;
};
