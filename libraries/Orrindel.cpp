// Machines.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Orrindel_NewComputer(const TComputer* computer, int32_t* newKey)
{
    return insertNew(computer, newKey, &RecordRows::computer);
}

const char* VX_Orrindel_DeleteComputer(int32_t computerId)
{
    return removeRow(computerId, [=](DatabaseConnection& db) {
        const TableDef& computers = table("Computers");
        if (!RecordStore::exists(db, computers, computerId))
            return;
        RecordStore::deleteWhere(db, table("InstalledSoftware"), "ComputerID", computerId);
        // Fitted parts become spare parts, so no hardware record is lost; service jobs stay
        // as the machine's history.
        RecordStore::updateWhere(db, table("Components"), "ComputerID", computerId, VX3::NoID);
        RecordStore::deleteWhere(db, computers, "ID", computerId);
    });
}
