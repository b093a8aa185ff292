/*
 * Sets up RecordDialog in Edit mode for SoftwareMedia rows. It takes its fields from MediaFields
 * and its key from MediaID, and switches its lookups with the media lookups option.
 */
#include "VX_Dlg_EditMedia.h"

#include "Options.h"
#include "VX_Dlg_NewMedia.h"

namespace {
RecordDialogSpec editMediaSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditMedia");
    spec.caption = QStringLiteral("Edit Media Details");
    spec.storageSection = QStringLiteral("VX_Dlg_EditMedia");
    spec.fields = MediaFields(QStringLiteral("You must enter a media type for this media."),
                              QStringLiteral("leVendor"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 150;
    spec.helpContext = 210;
    spec.f1Context = 37;
    spec.table = QStringLiteral("SoftwareMedia");
    // Media rows are keyed by MediaID, so EditMediaWithID finds the row by that column rather than
    // by ID.
    spec.keyColumn = QStringLiteral("MediaID");
    spec.recordName = QStringLiteral("software media");
    spec.lookupsOn = &TfrmOptions::MediaLookupsOn;
    return spec;
}
} // namespace

TfrmEditMedia::TfrmEditMedia(QWidget* parent) : RecordDialog(editMediaSpec(), Mode::Edit, parent) {}

void ShowEditMediaDialog(QWidget* appWindow, int mediaId)
{
    // The dialog is freed when the function returns.
    TfrmEditMedia dialog(appWindow);
    dialog.EditMediaWithID(mediaId);
}
