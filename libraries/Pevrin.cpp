// Parts: new, delete, and moves in and out of machines.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Pevrin_NewPart(const TPart* part, int32_t* newKey)
{
    // insertNew is given the record, the place for the new key and the member pointer
    // RecordRows::part.
    return insertNew(part, newKey, &RecordRows::part);
}

const char* VX_Pevrin_DeletePart(int32_t partId)
{
    // The lambda gets its connection from removeRow and deletes the Components rows whose ID
    // equals partId.
    return removeRow(partId, [=](DatabaseConnection& db) {
        RecordStore::deleteWhere(db, table("Components"), "ID", partId);
    });
}

const char* VX_Pevrin_InstallPart(int32_t computerId, int32_t partId)
{
    return change([=](DatabaseConnection& db) {
        // Both rows are required before updateRow runs, so a missing part or computer stops the
        // change before ComputerID is written.
        RecordStore::requireRow(db, table("Components"), partId);
        RecordStore::requireRow(db, table("Computers"), computerId);
        RecordStore::updateRow(db, table("Components"), partId, QStringLiteral("ComputerID"),
                               computerId, QStringLiteral("Installing the part"));
    });
}

const char* VX_Pevrin_UninstallPart(int32_t partId)
{
    return change([=](DatabaseConnection& db) {
        RecordStore::requireRow(db, table("Components"), partId);
        // Uninstalling writes VX3::NoID into ComputerID rather than deleting the row; only the
        // part itself is required, not the machine it was in.
        RecordStore::updateRow(db, table("Components"), partId, QStringLiteral("ComputerID"),
                               VX3::NoID, QStringLiteral("Removing the part"));
    });
}
