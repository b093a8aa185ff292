#pragma once

#include "DetailsPane.h"

class TmodMain;

// The "Media" pane of the software page: the media of the current product (the data module's
// tblMedia), edited in place, with the commands "New" and "Delete Media". The data module must
// outlive the pane; the tab sheet owns it.
class TfrmMedia : public DetailsPane
{
    Q_OBJECT

public:
    TfrmMedia(TmodMain& data, QWidget* parent);

    // New Media for the current product (nothing without one); re-reads the media.
    void dxBarButtonNewClick();
    // Deletes the current medium after asking (on an empty list says so); re-reads the media.
    void dxBarButtonDeleteClick();
    // Edit Media for the current medium; no re-read.
    void grdMediaDblClick();

private:
    TmodMain& m_data;
};
