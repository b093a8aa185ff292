#pragma once

#include "InventoryObjects.h"
#include "RecordLibraryObject.h"

#include <QList>
#include <functional>

// The caller's side of the record libraries: one call per export. Each call loads the library by
// bare name from the program folder (LoadedLibrary), finds the export, calls it and unloads the
// library whatever happens. Every function throws AppError: the loader's
// "[LoadLibrary Fail] ..." or "[GetProcAddress Fail] ..." text, or the library's own message when
// the library refused or failed (it has then written nothing).
//
// New functions read the record (which stays the caller's) and return the key of the new row.
// Delete functions take the row's key; a key that names no row changes nothing.
namespace RecordLibraries {

// Machines (Orrindel): the machine with its Parts, Installations and custom values.
int NewComputer(const TComputer& computer);
// Removes the machine, its installations and custom values; its parts become spare parts and
// its service jobs stay.
void DeleteComputer(int computerId);

// Machine templates (Orrimark): the template with its PartTemplates and InstallationTemplates.
int NewComputerTemplate(const TComputerTemplate& computerTemplate);
// Removes the template with its part templates and installation templates.
void DeleteComputerTemplate(int templateId);
// The template with its part and installation templates, held with the loaded library until the
// result goes; empty when no template has that key.
RecordLibraryObject<TComputerTemplate> ComputerTemplateWithID(int templateId);

// Parts (Pevrin).
int NewPart(const TPart& part);
void DeletePart(int partId);
// Fits the part in the machine (its ComputerID becomes computerId).
void InstallPart(int computerId, int partId);
// Makes the part a spare part (ComputerID -1).
void UninstallPart(int partId);

// Part templates (Pevrimark).
int NewPartTemplate(const TPartTemplate& partTemplate);
void DeletePartTemplate(int templateId);
// The part template, held with the loaded library; empty when no template has that key.
RecordLibraryObject<TPartTemplate> PartTemplateWithID(int templateId);

// Service jobs (Sallowe).
int NewServiceLog(const TServiceLog& log);
void DeleteServiceLog(int logId);

// Software products (Tessivar). Deleting a product also deletes its media, installations and
// installation templates.
int NewProduct(const TSoftwareProduct& product);
void DeleteProduct(int productId);

// Software media (Tessimede).
int NewMedium(const TSoftwareMedium& medium);
void DeleteMedium(int mediumId);

// Asked before each call of a run over many products, with the number of calls made so far;
// false stops the run there.
using Proceed = std::function<bool(int done)>;

// Installations (Tessivane).
int NewInstallation(const TSoftwareInstallation& installation);
// One installation per product, in order, under one load of the library: each a call of its own,
// so the installations made before a failure or a stop stay. Returns the new keys.
QList<int> NewInstallations(const TSoftwareInstallation& installation, const QList<int>& productIds,
                            const Proceed& proceed = {});
void DeleteInstallation(int installationId);

// Installation templates (Thistlewade).
int NewInstallationTemplate(const TSoftwareInstallation& installation);
// As NewInstallations, for the default software of a machine template.
QList<int> NewInstallationTemplates(const TSoftwareInstallation& installation,
                                    const QList<int>& productIds, const Proceed& proceed = {});
void DeleteInstallationTemplate(int installationId);

// Vendors (Varrowin). Deleting a vendor sets every VendorID that named it to -1.
int NewVendor(const TVendor& vendor);
void DeleteVendor(int vendorId);

} // namespace RecordLibraries
