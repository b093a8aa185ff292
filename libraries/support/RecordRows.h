#pragma once

#include "InventoryObjects.h"
#include "RecordStore.h"

#include <memory>

// How each record object becomes rows, and how a template row becomes an object again.
//
// New rows never take the keys an object carries: a record's ID is left out, and the parts and
// installations of a machine (part and installation templates of a machine template) take the
// new machine's key in place of their ComputerID. Each row brings its custom values.
namespace RecordRows {

using Rows = QList<RecordStore::NewRow>;

// The machine, its Parts, its Installations; its PartTemplates and InstallationTemplates are
// not a machine's and are not stored.
Rows computer(const TComputer& computer);
// The machine template, its PartTemplates and InstallationTemplates.
Rows computerTemplate(const TComputerTemplate& computerTemplate);
Rows part(const TPart& part);
Rows partTemplate(const TPartTemplate& partTemplate);
Rows serviceLog(const TServiceLog& log);
Rows product(const TSoftwareProduct& product);
Rows medium(const TSoftwareMedium& medium);
Rows installation(const TSoftwareInstallation& installation);
Rows installationTemplate(const TSoftwareInstallation& installation);
Rows vendor(const TVendor& vendor);

// The part template with that key, or null.
std::unique_ptr<TPartTemplate> readPartTemplate(DatabaseConnection& db, int key);

// The machine template with that key and its part and installation templates (in key order),
// or null. The caller owns the object and its list entries (DeleteWithEntries).
TComputerTemplate* readComputerTemplate(DatabaseConnection& db, int key);

} // namespace RecordRows
