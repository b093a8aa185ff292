#pragma once

#include "InventoryObjects.h"

#include <memory>
#include <vector>

// A new machine set up from a machine template: the template's details, bought today, no next
// service, no name or serial number; one new part per part template and one installation per
// installation template, in the templates' order, each bought today. None of the template's
// keys is carried over: the machine, its parts and installations have no key (-1) and name no
// machine, so the machine library gives every row its own key and points the parts and
// installations at the new machine.
//
// Owns the machine and every part and installation in its lists; the template is only read.
class ComputerFromTemplate
{
public:
    explicit ComputerFromTemplate(const TComputerTemplate& computerTemplate);
    ComputerFromTemplate(const ComputerFromTemplate&) = delete;
    ComputerFromTemplate& operator=(const ComputerFromTemplate&) = delete;

    TComputer& computer() { return m_computer; }

private:
    TComputer m_computer;
    // After the machine, so its entries go before the lists that point at them.
    std::vector<std::unique_ptr<TPart>> m_parts;
    std::vector<std::unique_ptr<TSoftwareInstallation>> m_installations;
};
