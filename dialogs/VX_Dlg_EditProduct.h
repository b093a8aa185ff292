#pragma once

#include "RecordDialog.h"

// Edit Product: edits one row of the software products table in place.
class TfrmEditProduct : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditProduct(QWidget* parent = nullptr);

    // Shows the product whose "ProductID" is id and runs the dialog modally; when no product
    // has that key (another user deleted it) says so and does not open.
    void EditProductWithID(int id) { editWithId(id); }
};

// Runs Edit Product over appWindow for the product with key productId and frees it. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller does not re-read.
void ShowEditProductDialog(QWidget* appWindow, int productId);
