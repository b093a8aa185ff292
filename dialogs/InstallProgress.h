#pragma once

#include "InventoryObjects.h"
#include "RecordLibraries.h"

#include <QList>

class QWidget;

// Installing many software products at once (the product picker's Add all), for a machine in
// Quillmoor and for a machine template in Mossgrove: still one record library call per
// product, with a modal progress window between the calls whose Cancel stops before the next
// one. A stopped run tells the user how many products were installed; those stay.
namespace InstallProgress {

// The record library's run over many products: RecordLibraries::NewInstallations or
// NewInstallationTemplates.
using PerProduct = QList<int> (*)(const TSoftwareInstallation& installation,
                                  const QList<int>& productIds,
                                  const RecordLibraries::Proceed& proceed);

// Installs `productIds` (in order) with `installation` through `install`, the progress window
// over `owner`. Returns the keys of the rows made. The library's errors travel on; the rows
// made before stay.
QList<int> run(QWidget* owner, PerProduct install, const TSoftwareInstallation& installation,
               const QList<int>& productIds);

} // namespace InstallProgress
