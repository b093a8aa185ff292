#pragma once

#include <QString>

// Constants every program of the system shares.
namespace VX3 {

// The application title of Quillmoor: its window caption and the caption of its message boxes.
inline const QString ApplicationTitle = QStringLiteral("Corvantis Lite");

// Product titles: the first line of the splash screen's and About box's version text.
inline const QString QuillmoorProductTitle = QStringLiteral("Corvantis");
inline const QString BrackenfoldProductTitle = QStringLiteral("Dunmarrow");
inline const QString MossgroveProductTitle = QStringLiteral("Mossgrove");

inline const QString VersionNumber = QStringLiteral("1.0");

// Reference value meaning "none": no vendor, no machine, no part, no product.
constexpr int NoID = -1;

// Dates in record objects: -1.0 means no date.
constexpr double NoDate = -1.0;

} // namespace VX3
