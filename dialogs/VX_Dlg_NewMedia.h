#pragma once

#include "RecordDialog.h"

#include <cstdint>
#include <limits>

// The licence counts a medium takes, wherever one is entered (the media dialogs, the media
// pane): at least one, and no more than the "Licenses" column holds.
inline constexpr int MinLicences = 1;
inline constexpr int MaxLicences = std::numeric_limits<int32_t>::max();

// The fields of the media dialogs, in tab order; vendorControl names the vendor box ("cboVendor"
// in New Media, "leVendor" in Edit Media). The licence count takes MinLicences to MaxLicences.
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
