// Installed software.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Tessivane_NewInstallation(const TSoftwareInstallation* installation, int32_t* newKey)
{
    return insertNew(installation, newKey, &RecordRows::installation);
}

const char* VX_Tessivane_DeleteInstallation(int32_t installationId)
{
    return removeRow(installationId, [=](DatabaseConnection& db) {
        // Deletes the installation's custom values, then its row keyed by ID; a key below 1 never
        // gets here, because removeRow returns null first.
        RecordStore::deleteWhere(db, table("InstalledSoftware"), "ID", installationId);
    });
}
