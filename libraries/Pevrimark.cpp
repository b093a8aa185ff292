// Part templates.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Pevrimark_NewPartTemplate(const TPartTemplate* partTemplate, int32_t* newKey)
{
    // insertNew is given the record, the place for the new key and the member pointer
    // RecordRows::partTemplate.
    return insertNew(partTemplate, newKey, &RecordRows::partTemplate);
}

const char* VX_Pevrimark_DeletePartTemplate(int32_t templateId)
{
    // The lambda gets its connection from removeRow and deletes the DefaultComponents rows whose
    // ID equals templateId.
    return removeRow(templateId, [=](DatabaseConnection& db) {
        RecordStore::deleteWhere(db, table("DefaultComponents"), "ID", templateId);
    });
}

const char* VX_Pevrimark_WithID(int32_t templateId, TPartTemplate** result)
{
    return withId(templateId, result, [](DatabaseConnection& db, int key) {
        // release() takes the template out of its owning pointer, so whoever finally holds it must
        // free it.
        return RecordRows::readPartTemplate(db, key).release();
    });
}
