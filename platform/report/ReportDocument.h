#pragma once

#include "ReportDefinition.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The layout's result: pages of placed items in millimetres from the paper's top-left corner,
// ready to paint on any device or to dump as text.
struct PlacedItem
{
    enum class Kind
    {
        Text,     // one line of text, already broken and cut to fit its width
        Rule,     // a horizontal line through the middle of the rectangle
        Frame,    // a rectangle outline, optionally filled
        CheckBox, // a box, ticked when `checked`
        Image     // the picture at `text` (a file or resource path), stretched to the rectangle
    };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    QColor color = Qt::black;
    QColor fill;
    double lineWidth = 0.25;
    bool checked = false;
};

struct ReportPage
{
    QList<PlacedItem> items;
};

struct ReportDocument
{
    QString title;
    QSizeF paper{215.9, 279.4};
    QList<ReportPage> pages; // never empty once laid out
};
