// Software media.
#include "RecordLibrary.h"

using namespace RecordLibrary;

// The medium arrives from a plain C caller, so a null pointer is answered with a failure text, not
// a crash.
const char* VX_Tessimede_NewMedium(const TSoftwareMedium* medium, int32_t* newKey)
{
    return insertNew(medium, newKey, &RecordRows::medium);
}

const char* VX_Tessimede_DeleteMedium(int32_t mediumId)
{
    return removeRow(mediumId, [=](DatabaseConnection& db) {
        // The medium's custom values go first, then its row; a key that names no row deletes
        // nothing and is no failure.
        RecordStore::deleteWhere(db, table("SoftwareMedia"), "MediaID", mediumId);
    });
}
