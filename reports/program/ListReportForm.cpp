/*
 * Sets the screen device before every print, so RunReport always previews.
 */
#include "ListReportForm.h"

void ListReportForm::RunReport()
{
    setDevice(ReportDevice::Screen);
    print();
}
