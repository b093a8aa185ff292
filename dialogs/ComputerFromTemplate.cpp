/*
 * Copies the template's descriptive fields into a new machine. It then makes one owned part or
 * installation for each template entry, puts the raw pointer in the machine's list and moves the
 * unique_ptr into the member vector that frees it.
 */
#include "ComputerFromTemplate.h"

#include "VX3_Constants.h"

ComputerFromTemplate::ComputerFromTemplate(const TComputerTemplate& t)
{
    // A single date read once, so the machine and every part get the same purchase day even if the
    // loop runs past midnight.
    const std::optional<QDate> today = QDate::currentDate();
    TComputer& c = m_computer;
    c.ID = VX3::NoID;
    c.Description = t.Description;
    c.Notes = t.Notes;
    c.Location = t.Location;
    c.Make = t.Make;
    c.Model = t.Model;
    c.Status = t.Status;
    c.DeskUser = t.DeskUser;
    c.VendorID = t.VendorID;
    c.WarrantyDetails = t.WarrantyDetails;
    c.NextService = VX3::NoDate;
    c.setPurchaseDate(today);

    for (const TSoftwareInstallation* entry : t.InstallationTemplates) {
        auto installation = std::make_unique<TSoftwareInstallation>();
        installation->ID = VX3::NoID;
        installation->ComputerID = VX3::NoID;
        // Only the product is taken from each installation template entry.
        installation->ProductID = entry->ProductID;
        // The list takes the address before ownership moves into m_installations; moving a
        // unique_ptr leaves the object where it is.
        c.Installations.Add(installation.get());
        m_installations.push_back(std::move(installation));
    }
    for (const TPartTemplate* entry : t.PartTemplates) {
        auto part = std::make_unique<TPart>();
        part->ID = VX3::NoID;
        part->ComputerID = VX3::NoID;
        part->Description = entry->Description;
        part->Notes = entry->Notes;
        part->Make = entry->Make;
        part->Model = entry->Model;
        part->VendorID = entry->VendorID;
        part->WarrantyDetails = entry->WarrantyDetails;
        part->setPurchaseDate(today);
        c.Parts.Add(part.get());
        m_parts.push_back(std::move(part));
    }
}
