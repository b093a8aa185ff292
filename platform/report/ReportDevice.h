#pragma once

#include <QString>

// Where a report run sends its pages.
enum class ReportDevice
{
    Printer, // the print dialog, then the chosen printer
    Screen   // the modal preview window
};

namespace ReportDevices {

// The output modes the report entries take.
constexpr int PrinterMode = 0;
constexpr int ScreenMode = 1;

// Mode 0 gives the printer and 1 the screen; any other mode leaves the report's own device.
ReportDevice fromMode(int mode, ReportDevice designed = ReportDevice::Screen);
// "Printer" or "Screen".
QString name(ReportDevice device);

} // namespace ReportDevices
