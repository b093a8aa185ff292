/*
 * Wraps each record-library export behind a typed call: each call loads the named library,
 * resolves the export with the signature of its declaration, calls it and turns a returned failure
 * text into AppError. Creating calls pass a pointer to the record and receive the new key through
 * an out parameter; deleting and installing calls pass keys only. The batch creators keep one load
 * across a loop over product ids. The lookups return the object together with the loaded library
 * and a deleter in a RecordLibraryObject.
 */
#include "RecordLibraries.h"

#include "RecordLibraryAbi.h"
#include "core/AppError.h"

namespace {

LoadedLibrary load(const char* library)
{
    return LoadedLibrary(QString::fromLatin1(library));
}

// A library's failure text becomes the caller's error.
void check(const char* failure)
{
    // A null result means success; any text, read as UTF-8, becomes the error message.
    if (failure)
        throw AppError(QString::fromUtf8(failure));
}

// Loads, finds, calls once, unloads: the shape of every call but the lookups.
template <class Fn, class... Args>
void callOnce(const char* library, const char* exportName, Args... args)
{
    // The library is held for this one call only; the arguments are passed through as given.
    const LoadedLibrary loaded = load(library);
    check(loaded.function<Fn>(exportName)(args...));
}

template <class Fn, class Record>
int newRecord(const char* library, const char* exportName, const Record& record)
{
    // Starts at 0 and is filled by the library; on failure check throws, so no key is returned.
    int32_t key = 0;
    callOnce<Fn>(library, exportName, &record, &key);
    return key;
}

template <class Fn>
QList<int> newPerProduct(const char* library, const char* exportName,
                         const TSoftwareInstallation& installation, const QList<int>& productIds,
                         const RecordLibraries::Proceed& proceed)
{
    // An empty product list returns at once, without loading the library.
    QList<int> keys;
    if (productIds.isEmpty())
        return keys;
    const LoadedLibrary loaded = load(library);
    const auto call = loaded.function<Fn>(exportName);
    // One copy serves every row and only its ProductID changes between calls; the caller's
    // installation is left as it is.
    TSoftwareInstallation each = installation;
    for (int productId : productIds) {
        // proceed receives the number of rows created so far and ends the loop when it returns
        // false. Example: ids {4, 7, 9} with a proceed refusing at 2 create rows for 4 and 7 and
        // return their two keys.
        if (proceed && !proceed(int(keys.size())))
            break;
        each.ProductID = productId;
        int32_t key = 0;
        // A failure throws out of the loop; the keys of rows created before it are not returned.
        check(call(&each, &key));
        keys.append(key);
    }
    return keys;
}

template <class Fn, class T>
RecordLibraryObject<T> withId(const char* library, const char* exportName, int key,
                              void (*deleter)(T*))
{
    LoadedLibrary loaded = load(library);
    // The library fills this pointer; the wrapper then takes it along with the loaded library and
    // the deleter.
    T* object = nullptr;
    check(loaded.function<Fn>(exportName)(key, &object));
    return RecordLibraryObject<T>(std::move(loaded), object, deleter);
}

// The part-template deleter frees only the object, unlike DeleteWithEntries used for machine
// templates.
void deletePartTemplate(TPartTemplate* partTemplate)
{
    delete partTemplate;
}

} // namespace

namespace RecordLibraries {

using namespace RecordAbi;

int NewComputer(const TComputer& computer)
{
    return newRecord<decltype(&VX_Orrindel_NewComputer)>(Orrindel::Library, Orrindel::NewComputer,
                                                         computer);
}

void DeleteComputer(int computerId)
{
    callOnce<decltype(&VX_Orrindel_DeleteComputer)>(Orrindel::Library, Orrindel::DeleteComputer,
                                                    computerId);
}

int NewComputerTemplate(const TComputerTemplate& computerTemplate)
{
    return newRecord<decltype(&VX_Orrimark_NewComputerTemplate)>(
        Orrimark::Library, Orrimark::NewComputerTemplate, computerTemplate);
}

void DeleteComputerTemplate(int templateId)
{
    callOnce<decltype(&VX_Orrimark_DeleteComputerTemplate)>(
        Orrimark::Library, Orrimark::DeleteComputerTemplate, templateId);
}

// DeleteWithEntries is the deleter because a template lookup hands over its part and installation
// entries with the template.
RecordLibraryObject<TComputerTemplate> ComputerTemplateWithID(int templateId)
{
    return withId<decltype(&VX_Orrimark_WithID), TComputerTemplate>(
        Orrimark::Library, Orrimark::WithID, templateId, &DeleteWithEntries);
}

int NewPart(const TPart& part)
{
    return newRecord<decltype(&VX_Pevrin_NewPart)>(Pevrin::Library, Pevrin::NewPart, part);
}

void DeletePart(int partId)
{
    callOnce<decltype(&VX_Pevrin_DeletePart)>(Pevrin::Library, Pevrin::DeletePart, partId);
}

// Passed to the export in this order: machine key first, then part key.
void InstallPart(int computerId, int partId)
{
    callOnce<decltype(&VX_Pevrin_InstallPart)>(Pevrin::Library, Pevrin::InstallPart, computerId,
                                               partId);
}

void UninstallPart(int partId)
{
    callOnce<decltype(&VX_Pevrin_UninstallPart)>(Pevrin::Library, Pevrin::UninstallPart, partId);
}

int NewPartTemplate(const TPartTemplate& partTemplate)
{
    return newRecord<decltype(&VX_Pevrimark_NewPartTemplate)>(
        Pevrimark::Library, Pevrimark::NewPartTemplate, partTemplate);
}

void DeletePartTemplate(int templateId)
{
    callOnce<decltype(&VX_Pevrimark_DeletePartTemplate)>(Pevrimark::Library,
                                                         Pevrimark::DeletePartTemplate, templateId);
}

RecordLibraryObject<TPartTemplate> PartTemplateWithID(int templateId)
{
    return withId<decltype(&VX_Pevrimark_WithID), TPartTemplate>(
        Pevrimark::Library, Pevrimark::WithID, templateId, &deletePartTemplate);
}

int NewServiceLog(const TServiceLog& log)
{
    return newRecord<decltype(&VX_Sallowe_NewServiceLog)>(Sallowe::Library, Sallowe::NewServiceLog,
                                                          log);
}

void DeleteServiceLog(int logId)
{
    callOnce<decltype(&VX_Sallowe_DeleteServiceLog)>(Sallowe::Library, Sallowe::DeleteServiceLog,
                                                     logId);
}

int NewProduct(const TSoftwareProduct& product)
{
    return newRecord<decltype(&VX_Tessivar_NewProduct)>(Tessivar::Library, Tessivar::NewProduct,
                                                        product);
}

void DeleteProduct(int productId)
{
    callOnce<decltype(&VX_Tessivar_DeleteProduct)>(Tessivar::Library, Tessivar::DeleteProduct,
                                                   productId);
}

int NewMedium(const TSoftwareMedium& medium)
{
    return newRecord<decltype(&VX_Tessimede_NewMedium)>(Tessimede::Library, Tessimede::NewMedium,
                                                        medium);
}

void DeleteMedium(int mediumId)
{
    callOnce<decltype(&VX_Tessimede_DeleteMedium)>(Tessimede::Library, Tessimede::DeleteMedium,
                                                   mediumId);
}

int NewInstallation(const TSoftwareInstallation& installation)
{
    return newRecord<decltype(&VX_Tessivane_NewInstallation)>(
        Tessivane::Library, Tessivane::NewInstallation, installation);
}

// Creates one installation row per product id, each carrying the given installation's other
// fields.
QList<int> NewInstallations(const TSoftwareInstallation& installation, const QList<int>& productIds,
                            const Proceed& proceed)
{
    return newPerProduct<decltype(&VX_Tessivane_NewInstallation)>(
        Tessivane::Library, Tessivane::NewInstallation, installation, productIds, proceed);
}

void DeleteInstallation(int installationId)
{
    callOnce<decltype(&VX_Tessivane_DeleteInstallation)>(
        Tessivane::Library, Tessivane::DeleteInstallation, installationId);
}

int NewInstallationTemplate(const TSoftwareInstallation& installation)
{
    return newRecord<decltype(&VX_Thistlewade_NewInstallationTemplate)>(
        Thistlewade::Library, Thistlewade::NewInstallationTemplate, installation);
}

// The template counterpart of NewInstallations, going through the installation-template export.
QList<int> NewInstallationTemplates(const TSoftwareInstallation& installation,
                                    const QList<int>& productIds, const Proceed& proceed)
{
    return newPerProduct<decltype(&VX_Thistlewade_NewInstallationTemplate)>(
        Thistlewade::Library, Thistlewade::NewInstallationTemplate, installation, productIds,
        proceed);
}

void DeleteInstallationTemplate(int installationId)
{
    callOnce<decltype(&VX_Thistlewade_DeleteInstallationTemplate)>(
        Thistlewade::Library, Thistlewade::DeleteInstallationTemplate, installationId);
}

int NewVendor(const TVendor& vendor)
{
    return newRecord<decltype(&VX_Varrowin_NewVendor)>(Varrowin::Library, Varrowin::NewVendor,
                                                       vendor);
}

// A failure reported by the library comes back as AppError with the library's text.
void DeleteVendor(int vendorId)
{
    callOnce<decltype(&VX_Varrowin_DeleteVendor)>(Varrowin::Library, Varrowin::DeleteVendor,
                                                  vendorId);
}

} // namespace RecordLibraries
