#pragma once

#include "ReportDocument.h"

#include <QString>

namespace ReportPdf {

// Writes the pages to a PDF file, Letter paper. Throws AppError when the file cannot be
// written.
void write(const ReportDocument& document, const QString& fileName);

} // namespace ReportPdf
