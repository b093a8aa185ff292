/*
 * Sets up the media pane of the software page: a grid of the current product's media split
 * vertically against an editor panel, with New, Delete Media and double-click editing. Media rows
 * are keyed by MediaID rather than ID, so the delete rule and the edit dialog both read that
 * column.
 */
#include "Details_Media.h"

#include "Data.h"
#include "MainArtwork.h"
#include "RecordLibraries.h"
#include "VX_Dlg_EditMedia.h"
#include "VX_Dlg_NewMedia.h"

#include <QAction>

namespace {
using D = DetailPanel::Editor;

DetailsPane::Layout mediaLayout()
{
    DetailsPane::Layout layout;
    layout.name = QStringLiteral("frmMedia");
    layout.toolBar = QStringLiteral("Media");
    layout.grid = QStringLiteral("grdMedia");
    layout.columns = {{QStringLiteral("Media"), QStringLiteral("Media")},
                      {QStringLiteral("SerialNo"), QStringLiteral("Serial No.")}};
    layout.panel = QStringLiteral("sbMediaDetails");
    // The licence count editor is bounded by MinLicences and MaxLicences.
    layout.fields = {{"Media", "Media", D::Text},
                     {"Serial Number", "SerialNo", D::Text},
                     {"Licences", "Licenses", D::Count, MinLicences, MaxLicences},
                     {"Notes", "Notes", D::Notes},
                     {"Vendor", "VendorID", D::Vendor}};
    // Keyed by stored field: Licenses is the stored name, while the caption reads Licences.
    layout.editorNames = {{QStringLiteral("Media"), QStringLiteral("MediaMedia")},
                          {QStringLiteral("SerialNo"), QStringLiteral("MediaSN")},
                          {QStringLiteral("Licenses"), QStringLiteral("MediaLisences")},
                          {QStringLiteral("Notes"), QStringLiteral("MediaNotes")},
                          {QStringLiteral("VendorID"), QStringLiteral("MediaVendor")}};
    layout.minVertRange = 156;
    layout.helpContext = 11;
    layout.split = Qt::Vertical;
    layout.storageSection = QStringLiteral("Details_Media");
    layout.gridSize = 120;
    return layout;
}

// Unlike the machine panes, an empty list here shows the first message instead of doing nothing.
const DetailsPane::DeleteRule DeleteMedium{
    "You must select a software media to delete.",
    "This operation cannot be undone. Are you sure you want to delete this software media?",
    &RecordLibraries::DeleteMedium, "MediaID"};

} // namespace

TfrmMedia::TfrmMedia(TmodMain& data, QWidget* parent)
    : DetailsPane(mediaLayout(), data.tblMedia, vendorModel(data.tblVendorList), parent),
      m_data(data)
{
    using namespace MainArtwork;
    addCommand("dxBarButtonNew", "New", newPicture(2), [this] { dxBarButtonNewClick(); });
    addCommand("dxBarButtonDelete", "Delete Media", toolPicture(QStringLiteral("edit-delete")),
               [this] { dxBarButtonDeleteClick(); });
    onDoubleClick([this] { grdMediaDblClick(); });
}

void TfrmMedia::dxBarButtonNewClick()
{
    // With no current product nothing opens and, unlike the machine panes, the list is not
    // re-read.
    if (m_data.tblProducts->isEmpty())
        return;
    // The new medium is tied to the product at tblProducts' current row.
    ShowNewMediaDialog(appWindow(), m_data.tblProducts->value(QStringLiteral("ProductID")).toInt());
    list()->refresh();
}

void TfrmMedia::dxBarButtonDeleteClick()
{
    deleteCurrent(DeleteMedium);
}

void TfrmMedia::grdMediaDblClick()
{
    if (!list()->isEmpty())
        ShowEditMediaDialog(appWindow(), currentKey("MediaID"));
}
