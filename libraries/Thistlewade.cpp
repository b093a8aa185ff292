// Default software of machine templates.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Thistlewade_NewInstallationTemplate(const TSoftwareInstallation* installation,
                                                   int32_t* newKey)
{
    // Custom values on the installation make the store fail, because DefaultInstalledSoftware has
    // no custom field type listed.
    return insertNew(installation, newKey, &RecordRows::installationTemplate);
}

const char* VX_Thistlewade_DeleteInstallationTemplate(int32_t installationId)
{
    return removeRow(installationId, [=](DatabaseConnection& db) {
        // Only the row goes, because this table keeps no custom values.
        RecordStore::deleteWhere(db, table("DefaultInstalledSoftware"), "ID", installationId);
    });
}
