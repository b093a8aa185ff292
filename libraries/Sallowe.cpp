// Service jobs.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Sallowe_NewServiceLog(const TServiceLog* log, int32_t* newKey)
{
    return insertNew(log, newKey, &RecordRows::serviceLog);
}

const char* VX_Sallowe_DeleteServiceLog(int32_t logId)
{
    // The lambda gets its connection from removeRow and deletes the Service rows whose ID equals
    // logId.
    return removeRow(logId, [=](DatabaseConnection& db) {
        RecordStore::deleteWhere(db, table("Service"), "ID", logId);
    });
}
