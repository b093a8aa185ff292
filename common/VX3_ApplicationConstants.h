#pragma once

#include <QString>

// The edition word shown after the product title on the splash screen and the About box.
QString EditionName();
