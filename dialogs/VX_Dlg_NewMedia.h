#pragma once

#include "RecordDialog.h"

// The fields of the media dialogs, in tab order; vendorControl names the vendor box ("cboVendor"
// in New Media, "leVendor" in Edit Media). The licence count takes 1 ... 2,147,483,647, the
// range of the "Licenses" column.
QList<FieldDescriptor> MediaFields(const QString& requiredMessage, const QString& vendorControl);

// New Media: fills a software medium for one product and hands it to the media library
// (Tessimede). The product's key is held by the form.
class TfrmNewMedia : public RecordDialog
{
    Q_OBJECT

public:
    // productId: the "ProductID" of the product the medium belongs to. Raises AppError when the
    // database cannot be opened.
    explicit TfrmNewMedia(int productId, QWidget* parent = nullptr);

protected:
    void store(const FieldValues& values) override;

private:
    int m_productId;
};

// Runs New Media over appWindow for the product productId and frees it. Returns
// QDialog::Rejected however it closed; the caller re-reads its list afterwards.
int ShowNewMediaDialog(QWidget* appWindow, int productId);
