/*
 * Holds the fixed catalogue behind the main window's tree: three groups of reports, each report
 * with its title, its description paragraphs and an entry function taking no argument. makeGroups
 * builds the list, groups() keeps it for the program's life, find() looks a report up by title and
 * description() joins its paragraphs. The window knows a report only by the text it shows, so
 * titles are the keys here.
 */
#include "ReportCatalogue.h"

#include "HistoryOptionsDialog.h"
#include "ItemDetailReports.h"
#include "ServiceActivityDialog.h"
#include "VX_Rep_ContactList.h"
#include "VX_Rep_CurrentServicingDialog.h"
#include "VX_Rep_MachineInventorySummary.h"
#include "VX_Rep_PartsInventorySummary.h"
#include "VX_Rep_SoftwareInventorySummary.h"
#include "VX_Rep_SoftwareLegitimacyReport.h"

namespace {

// The catalogue runs the machine details to the screen.
void ShowComputerDetailsOnScreen()
{
    // Catalogue entries take no argument, so this fixes mode 1, the screen preview.
    ShowComputerDetailsReport(1);
}

// The texts stand as the users know them, slips included.
QList<ReportCatalogue::Group> makeGroups()
{
    // The order here is the tree's order: Service Reports with seven reports, Item Reports with
    // four and Inventory Reports with five. Each inner list of strings holds one report's
    // paragraphs. Report titles must stay unique and differ from every group title, because find()
    // returns the first match and a group clicked in the tree must find nothing.
    return {
        {QStringLiteral("Service Reports"),
         {
             {QStringLiteral("Service Activity Summary"),
              {QStringLiteral("An itemised summary of all servicing within a date range (if one is "
                              "specified)."),
               QStringLiteral("For each service entry that falls within the date range this report "
                              "displays the service ID, the item being serviced, the dates of "
                              "service and repair and whether the servicing is completed.")},
              &ShowServiceActivitySummaryDialog},
             {QStringLiteral("Service Activity (Detailed)"),
              {QStringLiteral(
                   "Reports the details of all servicing within a certain date range (if "
                   "one is specified). "),
               QStringLiteral(
                   "For each service entry that falls within the date range this report "
                   "displays the service ID, the item being serviced, the service vendor "
                   "and technician, whether the servicing is completed and the dates of "
                   "service and repair, followed by the service details.")},
              &ShowServiceActivityDetailsDialog},
             {QStringLiteral("Current Servicing"),
              {QStringLiteral("Reports all service jobs not yet complete, all machines which need "
                              "checking and all machines which are due for servicing."),
               QStringLiteral("For each service log this report displays the service ID, the item "
                              "being serviced, the service date and technician and the service "
                              "vendor's contact details, followed by the service details."),
               QStringLiteral("Machines which need checking are simply itemised along with any "
                              "notes on that particular machine."),
               QStringLiteral("Machines due for servicing are itemised similarly.")},
              &ShowCurrentServicingDialog},
             {QStringLiteral("Machine Service History"),
              {QStringLiteral("Reports the service history of for a machine or a number of "
                              "machines, within a certain date range (if specified)."),
               QStringLiteral("For each machine included in the report it's details are shown, "
                              "followed by a detailed listing of all service records for that "
                              "particular machine within the date range specified.")},
              &ShowComputerHistoryDialog},
             {QStringLiteral("Part Service History"),
              {QStringLiteral("Reports all servicing for a component, or a number of components, "
                              "within a certain date range (if specified)."),
               QStringLiteral("For each component included in the report it's details are shown, "
                              "followed by a detailed listing of all service records, for that "
                              "particular componet, within the date range specified.")},
              &ShowPartHistoryDialog},
             {QStringLiteral("Software Product Service History"),
              {QStringLiteral("Reports all servicing, within a certain date range, for a set of "
                              "software products."),
               QStringLiteral("For each product included in the report it's details are shown, "
                              "followed by a detailed listing of all service records, for that "
                              "particular product.")},
              &ShowProductHistoryDialog},
             {QStringLiteral("Vendor Service History"),
              {QStringLiteral("Reports all servicing performed by a vendor, or a number of "
                              "vendors, within a certain date range (if specified)."),
               QStringLiteral("For each vendor included in the report, their details are shown; "
                              "followed by a detailed listing of all servicing performed by that "
                              "particular vendor, within the date range specified.")},
              &ShowVendorHistoryDialog},
         }},
        {QStringLiteral("Item Reports"),
         {
             {QStringLiteral("Machine Details"),
              {QStringLiteral("Displays the details for a particular machine or number of "
                              "machines."),
               QStringLiteral("The report includes all the components installed in a machine "
                              "(with their make and model), and also an itemisation of any "
                              "software installed.")},
              &ShowComputerDetailsOnScreen},
             {QStringLiteral("Part Details"),
              {QStringLiteral(
                  "Reports the details of all the Spare Parts, including service histories.")},
              &ShowPartDetailsReport},
             {QStringLiteral("Vendor Details"),
              {QStringLiteral("This report will print the details of a particular vendor, or "
                              "number of vendors.")},
              &ShowVendorDetailsReport},
             {QStringLiteral("Software Product Details"),
              {QStringLiteral("This report will print the details of a particular software "
                              "product, or number of products.")},
              &ShowProductDetailsReport},
         }},
        {QStringLiteral("Inventory Reports"),
         {
             {QStringLiteral("Software Licencing and Legitimacy"),
              {QStringLiteral("Reports the total licenses, installations and overall legitimacy "
                              "for every software product.")},
              &ShowSoftwareLegitimacyReport},
             {QStringLiteral("Contact List"),
              {QStringLiteral("Summary list of all vendors and their telephone numbers.")},
              &ShowContactListReport},
             {QStringLiteral("Machine Inventory Summary"),
              {QStringLiteral("Produces a summary of all the machines in the inventory."),
               QStringLiteral("This report includes the machine name, description and purchase "
                              "date.")},
              &ShowMachineInventorySummary},
             {QStringLiteral("Spare Parts Inventory Summary"),
              {QStringLiteral("Lists all the spare parts in the inventory, including their make, "
                              "model and purchase date")},
              &ShowPartsInventorySummary},
             {QStringLiteral("Software Products Inventory Summary"),
              {QStringLiteral("An itemised list of all the software products in the inventory. "
                              "Includes the product name, publisher, version and platform.")},
              &ShowSoftwareInventorySummary},
         }},
    };
}

} // namespace

namespace ReportCatalogue {

const QList<Group>& groups()
{
    // Built on the first call only and never changed afterwards, so the pointers find() returns
    // stay valid until the program ends; C++ runs this first initialisation once, even with
    // several threads.
    static const QList<Group> catalogue = makeGroups();
    return catalogue;
}

// Searches all groups in order with an exact, case-sensitive comparison and returns the first
// report with that title.
const Report* find(const QString& title)
{
    for (const Group& group : groups()) {
        // Reports are compared by title only, never by their group, so a title found in two groups
        // always resolves to the earlier one.
        for (const Report& report : group.reports) {
            if (report.title == title)
                return &report;
        }
    }
    // Reached for a group title, an empty string or any other text not in the catalogue.
    return nullptr;
}

QString description(const QString& title)
{
    // Looks the title up through find(), so the same first-match rule applies.
    const Report* report = find(title);
    // Paragraphs are joined with "\n\n", a blank line between them: Current Servicing's four give
    // three separators. An unknown title gives a null QString, which the description box shows as
    // empty.
    return report ? report->paragraphs.join(QStringLiteral("\n\n")) : QString();
}

} // namespace ReportCatalogue
