// Machine templates.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Orrimark_NewComputerTemplate(const TComputerTemplate* computerTemplate,
                                            int32_t* newKey)
{
    // Stores the template through RecordRows::computerTemplate and writes its new key into newKey.
    return insertNew(computerTemplate, newKey, &RecordRows::computerTemplate);
}

const char* VX_Orrimark_DeleteComputerTemplate(int32_t templateId)
{
    return removeRow(templateId, [=](DatabaseConnection& db) {
        const TableDef& templates = table("DefaultComputers");
        // Checked first: spare-part templates carry a negative ComputerID, and must never be
        // taken for a template's parts.
        if (!RecordStore::exists(db, templates, templateId))
            return;
        // The template's parts and software go first, then the template row itself.
        RecordStore::deleteWhere(db, table("DefaultComponents"), "ComputerID", templateId);
        RecordStore::deleteWhere(db, table("DefaultInstalledSoftware"), "ComputerID", templateId);
        RecordStore::deleteWhere(db, templates, "ID", templateId);
    });
}

const char* VX_Orrimark_WithID(int32_t templateId, TComputerTemplate** result)
{
    // Reads one template by its ID into result through RecordRows::readComputerTemplate.
    return withId(templateId, result, &RecordRows::readComputerTemplate);
}
