#pragma once

#include "RecordDialog.h"

// The fields of the software product dialogs, top to bottom; requiredMessage is the dialog's
// text for an empty product name.
QList<FieldDescriptor> ProductFields(const QString& requiredMessage);

// New Product: collects a software product's details and hands them to the product library
// (Tessivar), which inserts the row.
class TfrmNewProduct : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmNewProduct(QWidget* parent = nullptr);

protected:
    // Builds a TSoftwareProduct (without media) from the values and calls the library. Raises
    // AppError with the library's or the loader's message.
    void store(const FieldValues& values) override;
};

// Runs New Product modally over appWindow and frees it. Returns QDialog::Rejected however it
// closed: OK and Cancel both close the form. Callers re-read their product lists afterwards.
int ShowNewProductDialog(QWidget* appWindow);
