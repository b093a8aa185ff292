#pragma once

#include "DatasetDefinition.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

// A report described as data: the datasets it reads and the bands it prints. Every length is in
// millimetres. An element's rectangle is relative to the top-left corner of its band; a band's
// left edge is the page's left margin (or, inside a sub-report, the sub-report's left edge).

enum class ReportAlign
{
    Left,
    Center,
    Right
};

struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    ReportFont sized(double points) const;
    ReportFont withBold() const;
    ReportFont withItalic() const;
    ReportFont withUnderline() const;

    bool operator==(const ReportFont&) const = default;
};

enum class ElementKind
{
    Label,    // fixed text on one line
    Field,    // a field's value; wraps onto further lines (growing) when wider than the element
    Memo,     // text broken into lines at words; grows with its text or keeps its height
    CheckBox, // a box, ticked when the field's value is true ("True", non-zero)
    Rule,     // a horizontal line through the middle of the rectangle
    Shape,    // a rectangle outline, optionally filled
    Image,    // a picture stretched to the rectangle
    SystemVariable, // print date and time, or the page description
    SubReport       // a child report over a dataset, flowing below in the same job
};

enum class SystemVariable : quint8
{
    PrintDateTime,    // the date and time of printing, the date as the date boxes show it
    PageNumberOfCount // "Page N of M"
};

struct ReportSection;

struct ReportElement
{
    ElementKind kind = ElementKind::Label;
    QRectF rect;     // within the band; a sub-report's height is its designed (placeholder) height
    QString name;    // lets other elements of the band shift relative to this one
    QString text;    // Label and Memo without field: the text; Image: the picture's path;
                     // Field: a pattern in which %1 stands for the value (empty: the value)
    QString dataset; // Field, Memo, CheckBox: the dataset read; empty: the band's own dataset
    QString field;   // Field, Memo, CheckBox: the field read
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    bool stretch = false;     // Memo: grows with its text; otherwise lines below its height are cut
    QString shiftRelativeTo;  // moves down by as much as the named element moved and grew
    double lineWidth = 0.25;  // Rule, Shape, CheckBox: pen width
    QColor color = Qt::black; // pen and text colour
    QColor fill;              // Shape: fill colour; invalid means none
    SystemVariable variable = SystemVariable::PrintDateTime;
    std::shared_ptr<const ReportSection> subReport;

    static ReportElement label(const QRectF& rect, const QString& text, const ReportFont& font = {},
                               ReportAlign align = ReportAlign::Left);
    static ReportElement dataField(const QRectF& rect, const QString& field,
                                   const ReportFont& font = {},
                                   ReportAlign align = ReportAlign::Left);
    static ReportElement memo(const QRectF& rect, const QString& field, bool stretch,
                              const ReportFont& font = {});
    static ReportElement checkBox(const QRectF& rect, const QString& field,
                                  ReportAlign align = ReportAlign::Left);
    static ReportElement rule(const QRectF& rect, double lineWidth = 0.25,
                              const QColor& color = Qt::black);
    static ReportElement shape(const QRectF& rect, double lineWidth = 0.25,
                               const QColor& fill = QColor());
    static ReportElement image(const QRectF& rect, const QString& path);
    static ReportElement systemVariable(const QRectF& rect, SystemVariable variable,
                                        ReportAlign align = ReportAlign::Left,
                                        const ReportFont& font = {});
    static ReportElement child(const QRectF& rect, const ReportSection& section);

    // Copies with one property changed, for short descriptions.
    ReportElement named(const QString& elementName) const;
    ReportElement shiftedBy(const QString& elementName) const;
    ReportElement from(const QString& datasetName) const;
    ReportElement coloured(const QColor& penColour) const;
    ReportElement withText(const QString& textOrPattern) const;
};

struct ReportBand
{
    double height = 0; // designed height; a band grows when its elements grow or move down
    QList<ReportElement> elements;

    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

// A report body or a sub-report: a title band once at its start, a detail band per row of its
// dataset (once when it has none), and a summary band once at its end. The rows of a dataset
// with a master are those that belong to the master's current row. On every page a
// sub-report's rows continue on, its continuation band (laid out on the master's row, so it can
// say whose list it is) and its title band are printed again above them.
struct ReportSection
{
    QString dataset;
    ReportBand title;
    ReportBand continuation;
    ReportBand detail;
    ReportBand summary;
};

struct ReportDefinition
{
    QString title; // the job's and the preview window's name
    QList<DatasetDefinition> datasets;
    ReportBand pageHeader;      // on every page, below the title band on the first
    ReportBand pageFooter;      // at the foot of every page
    ReportSection body;         // an empty master dataset gives one blank page
    QSizeF paper{215.9, 279.4}; // Letter, portrait
    double margin = 6.35;       // on all four sides

    double bodyWidth() const { return paper.width() - 2 * margin; }
};
