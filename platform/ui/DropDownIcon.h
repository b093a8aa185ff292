#pragma once

#include <QIcon>

class QWidget;

// The small downward arrow of the style's combo boxes, as an icon for the drop-down button of
// a text box (date boxes, suggestion boxes), so they look like the other drop-downs.
QIcon dropDownIcon(const QWidget* widget);
