#pragma once

#include "InventoryObjects.h"

#include <cstdint>

// The calls between the programs and the record libraries.
//
// Each record library is a shared object in the program folder, loaded by bare name around each
// operation (see RecordLibraries.h). Both sides link corvantis_common, so record objects cross
// as plain pointers.
//
// Every export:
// - is extern "C" and lets no exception out;
// - returns null on success, or the failure as UTF-8 text, owned by the library and valid until
//   the next call into that library or its unload: the caller copies it at once;
// - opens its own connection to the database directory and does all its work in one
//   transaction: all rows or none.
//
// New exports: `record` is the caller's; the library reads it and keeps no reference. The record's
// own ID is ignored: the library numbers every new row. A machine (or machine template) stores
// its parts and installations (part and installation templates) with it; their IDs and
// ComputerID are ignored too and the new rows point at the new machine. Every New export also
// stores the record's CustomValues under the new key. `newKey`, when not null, receives the key
// of the new row (left untouched on failure).
//
// Delete exports take the row's key; a key that names no row changes nothing and is no error.
// InstallPart and UninstallPart refuse a part (or machine) that does not exist.
//
// WithID exports: `*result` receives a new object filled from the template row, or null when no
// row has that key. The caller owns it and every entry of its lists, and frees them before it
// unloads the library.

namespace RecordAbi {

// Library file names and export names.
namespace Orrindel {
inline constexpr char Library[] = "Orrindel.so";
inline constexpr char NewComputer[] = "VX_Orrindel_NewComputer";
inline constexpr char DeleteComputer[] = "VX_Orrindel_DeleteComputer";
} // namespace Orrindel

namespace Orrimark {
inline constexpr char Library[] = "Orrimark.so";
inline constexpr char NewComputerTemplate[] = "VX_Orrimark_NewComputerTemplate";
inline constexpr char DeleteComputerTemplate[] = "VX_Orrimark_DeleteComputerTemplate";
inline constexpr char WithID[] = "VX_Orrimark_WithID";
} // namespace Orrimark

namespace Pevrin {
inline constexpr char Library[] = "Pevrin.so";
inline constexpr char NewPart[] = "VX_Pevrin_NewPart";
inline constexpr char DeletePart[] = "VX_Pevrin_DeletePart";
inline constexpr char InstallPart[] = "VX_Pevrin_InstallPart";
inline constexpr char UninstallPart[] = "VX_Pevrin_UninstallPart";
} // namespace Pevrin

namespace Pevrimark {
inline constexpr char Library[] = "Pevrimark.so";
inline constexpr char NewPartTemplate[] = "VX_Pevrimark_NewPartTemplate";
inline constexpr char DeletePartTemplate[] = "VX_Pevrimark_DeletePartTemplate";
inline constexpr char WithID[] = "VX_Pevrimark_WithID";
} // namespace Pevrimark

namespace Sallowe {
inline constexpr char Library[] = "Sallowe.so";
inline constexpr char NewServiceLog[] = "VX_Sallowe_NewServiceLog";
inline constexpr char DeleteServiceLog[] = "VX_Sallowe_DeleteServiceLog";
} // namespace Sallowe

namespace Tessivar {
inline constexpr char Library[] = "Tessivar.so";
inline constexpr char NewProduct[] = "VX_Tessivar_NewProduct";
inline constexpr char DeleteProduct[] = "VX_Tessivar_DeleteProduct";
} // namespace Tessivar

namespace Tessimede {
inline constexpr char Library[] = "Tessimede.so";
inline constexpr char NewMedium[] = "VX_Tessimede_NewMedium";
inline constexpr char DeleteMedium[] = "VX_Tessimede_DeleteMedium";
} // namespace Tessimede

namespace Tessivane {
inline constexpr char Library[] = "Tessivane.so";
inline constexpr char NewInstallation[] = "VX_Tessivane_NewInstallation";
inline constexpr char DeleteInstallation[] = "VX_Tessivane_DeleteInstallation";
} // namespace Tessivane

namespace Thistlewade {
inline constexpr char Library[] = "Thistlewade.so";
inline constexpr char NewInstallationTemplate[] = "VX_Thistlewade_NewInstallationTemplate";
inline constexpr char DeleteInstallationTemplate[] = "VX_Thistlewade_DeleteInstallationTemplate";
} // namespace Thistlewade

namespace Varrowin {
inline constexpr char Library[] = "Varrowin.so";
inline constexpr char NewVendor[] = "VX_Varrowin_NewVendor";
inline constexpr char DeleteVendor[] = "VX_Varrowin_DeleteVendor";
} // namespace Varrowin

} // namespace RecordAbi

// The exports, as the libraries define them. Programs never link them: they find them through
// LoadedLibrary by the names above and call them through pointers of these types
// (decltype(&VX_Orrindel_NewComputer)).
#define CORVANTIS_RECORD_EXPORT extern "C" __attribute__((visibility("default")))

CORVANTIS_RECORD_EXPORT const char* VX_Orrindel_NewComputer(const TComputer*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Orrindel_DeleteComputer(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Orrimark_NewComputerTemplate(const TComputerTemplate*,
                                                                    int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Orrimark_DeleteComputerTemplate(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Orrimark_WithID(int32_t, TComputerTemplate**);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrin_NewPart(const TPart*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrin_DeletePart(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrin_InstallPart(int32_t, int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrin_UninstallPart(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrimark_NewPartTemplate(const TPartTemplate*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrimark_DeletePartTemplate(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Pevrimark_WithID(int32_t, TPartTemplate**);
CORVANTIS_RECORD_EXPORT const char* VX_Sallowe_NewServiceLog(const TServiceLog*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Sallowe_DeleteServiceLog(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Tessivar_NewProduct(const TSoftwareProduct*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Tessivar_DeleteProduct(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Tessimede_NewMedium(const TSoftwareMedium*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Tessimede_DeleteMedium(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Tessivane_NewInstallation(const TSoftwareInstallation*,
                                                                 int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Tessivane_DeleteInstallation(int32_t);
CORVANTIS_RECORD_EXPORT const char*
VX_Thistlewade_NewInstallationTemplate(const TSoftwareInstallation*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Thistlewade_DeleteInstallationTemplate(int32_t);
CORVANTIS_RECORD_EXPORT const char* VX_Varrowin_NewVendor(const TVendor*, int32_t*);
CORVANTIS_RECORD_EXPORT const char* VX_Varrowin_DeleteVendor(int32_t);
