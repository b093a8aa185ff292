/*
 * Turns the report entries' numeric output modes into a device and names a device.
 */
#include "ReportDevice.h"

namespace ReportDevices {

ReportDevice fromMode(int mode, ReportDevice designed)
{
    switch (mode) {
    case PrinterMode:
        return ReportDevice::Printer;
    case ScreenMode:
        return ReportDevice::Screen;
    default:
        // Modes other than 0 and 1 keep the report's own device.
        return designed;
    }
}

QString name(ReportDevice device)
{
    return device == ReportDevice::Printer ? QStringLiteral("Printer") : QStringLiteral("Screen");
}

} // namespace ReportDevices
