/*
 * Small builders that return copies of report fonts and elements with some fields set. Each
 * `ReportFont` helper copies the whole font and changes one part. Each `ReportElement` factory
 * sets the kind and the fields that kind reads; every other field keeps the default from its
 * declaration (pen width 0.25, black, left aligned). The helpers that change one property copy
 * `*this`, so they chain, e.g. `label(r, "Total").named("t").coloured(Qt::red)`. `child` stores
 * its own copy of the section, so copies of the element share that one sub-report.
 */
#include "ReportDefinition.h"

// Family, bold, italic and underline carry over; a default font `sized(12)` stays "DejaVu Sans",
// now at 12 points.
ReportFont ReportFont::sized(double points) const
{
    ReportFont font = *this;
    font.pointSize = points;
    return font;
}

ReportFont ReportFont::withBold() const
{
    ReportFont font = *this;
    font.bold = true;
    return font;
}

ReportFont ReportFont::withItalic() const
{
    ReportFont font = *this;
    font.italic = true;
    return font;
}

ReportFont ReportFont::withUnderline() const
{
    ReportFont font = *this;
    font.underline = true;
    return font;
}

// No field is set, so the text prints as given.
ReportElement ReportElement::label(const QRectF& rect, const QString& text, const ReportFont& font,
                                   ReportAlign align)
{
    ReportElement element;
    element.kind = ElementKind::Label;
    element.rect = rect;
    element.text = text;
    element.font = font;
    element.align = align;
    return element;
}

// The text stays empty, so the value prints without a pattern until `withText` gives one with %1.
ReportElement ReportElement::dataField(const QRectF& rect, const QString& field,
                                       const ReportFont& font, ReportAlign align)
{
    ReportElement element;
    element.kind = ElementKind::Field;
    element.rect = rect;
    element.field = field;
    element.font = font;
    element.align = align;
    return element;
}

// Takes no alignment, so a memo stays left aligned; with stretch false, lines below the
// rectangle's height are cut.
ReportElement ReportElement::memo(const QRectF& rect, const QString& field, bool stretch,
                                  const ReportFont& font)
{
    ReportElement element;
    element.kind = ElementKind::Memo;
    element.rect = rect;
    element.field = field;
    element.stretch = stretch;
    element.font = font;
    return element;
}

// Takes no font; its box is drawn with the default pen width of 0.25 mm.
ReportElement ReportElement::checkBox(const QRectF& rect, const QString& field, ReportAlign align)
{
    ReportElement element;
    element.kind = ElementKind::CheckBox;
    element.rect = rect;
    element.field = field;
    element.align = align;
    return element;
}

// Only the rectangle's vertical middle matters for where the line falls; its height sets no
// thickness, `lineWidth` does.
ReportElement ReportElement::rule(const QRectF& rect, double lineWidth, const QColor& color)
{
    ReportElement element;
    element.kind = ElementKind::Rule;
    element.rect = rect;
    element.lineWidth = lineWidth;
    element.color = color;
    return element;
}

// The default fill is an invalid QColor, which draws the outline unfilled.
ReportElement ReportElement::shape(const QRectF& rect, double lineWidth, const QColor& fill)
{
    ReportElement element;
    element.kind = ElementKind::Shape;
    element.rect = rect;
    element.lineWidth = lineWidth;
    element.fill = fill;
    return element;
}

// The path goes into `text`, the field an Image reads its picture from.
ReportElement ReportElement::image(const QRectF& rect, const QString& path)
{
    ReportElement element;
    element.kind = ElementKind::Image;
    element.rect = rect;
    element.text = path;
    return element;
}

ReportElement ReportElement::systemVariable(const QRectF& rect, SystemVariable variable,
                                            ReportAlign align, const ReportFont& font)
{
    ReportElement element;
    element.kind = ElementKind::SystemVariable;
    element.rect = rect;
    element.variable = variable;
    element.align = align;
    element.font = font;
    return element;
}

ReportElement ReportElement::child(const QRectF& rect, const ReportSection& section)
{
    ReportElement element;
    element.kind = ElementKind::SubReport;
    element.rect = rect;
    // The section is copied into a shared const object, so later changes to the caller's section
    // do not reach the element.
    element.subReport = std::make_shared<const ReportSection>(section);
    return element;
}

// Other elements of the same band find this one by this name through `shiftedBy`.
ReportElement ReportElement::named(const QString& elementName) const
{
    ReportElement element = *this;
    element.name = elementName;
    return element;
}

ReportElement ReportElement::shiftedBy(const QString& elementName) const
{
    ReportElement element = *this;
    element.shiftRelativeTo = elementName;
    return element;
}

// An empty name, the default, reads the band's own dataset.
ReportElement ReportElement::from(const QString& datasetName) const
{
    ReportElement element = *this;
    element.dataset = datasetName;
    return element;
}

ReportElement ReportElement::coloured(const QColor& penColour) const
{
    ReportElement element = *this;
    element.color = penColour;
    return element;
}

// For a Field this is a pattern: "Total: %1" with value 5 prints "Total: 5".
ReportElement ReportElement::withText(const QString& textOrPattern) const
{
    ReportElement element = *this;
    element.text = textOrPattern;
    return element;
}
