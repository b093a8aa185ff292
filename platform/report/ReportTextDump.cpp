/*
 * Writes a document as text page by page. Each page's items are copied, sorted into reading order
 * and printed one per line: top and left padded to seven characters with two decimals, then
 * describe()'s text.
 */
#include "ReportTextDump.h"

#include <algorithm>

namespace {
// A kind not listed in the switch falls through to an empty description.
QString describe(const PlacedItem& item)
{
    switch (item.kind) {
    case PlacedItem::Kind::Text:
        return QStringLiteral("text \"%1\"").arg(item.text);
    case PlacedItem::Kind::Rule:
        return QStringLiteral("rule %1").arg(item.rect.width(), 0, 'f', 2);
    case PlacedItem::Kind::Frame:
        return QStringLiteral("frame %1x%2")
            .arg(item.rect.width(), 0, 'f', 2)
            .arg(item.rect.height(), 0, 'f', 2);
    case PlacedItem::Kind::CheckBox:
        return item.checked ? QStringLiteral("check [x]") : QStringLiteral("check [ ]");
    case PlacedItem::Kind::Image:
        return QStringLiteral("image \"%1\"").arg(item.text);
    }
    return {};
}
} // namespace

namespace ReportTextDump {

QString dump(const ReportDocument& document)
{
    QString out;
    const int count = document.pageCount();
    for (int page = 0; page < count; ++page) {
        out += QStringLiteral("Page %1 of %2\n").arg(page + 1).arg(count);
        // A copy, so sorting leaves the document's page as it is.
        QList<PlacedItem> items = document.page(page).items;
        std::stable_sort(items.begin(), items.end(), [](const PlacedItem& a, const PlacedItem& b) {
            // Tops less than 0.005 mm apart count as one line and are ordered by left; stable_sort
            // keeps items at the same spot in their laid-out order.
            if (qAbs(a.rect.top() - b.rect.top()) > 0.005)
                return a.rect.top() < b.rect.top();
            return a.rect.left() < b.rect.left() - 0.005;
        });
        for (const PlacedItem& item : items) {
            out += QStringLiteral("%1 %2 %3\n")
                       .arg(item.rect.top(), 7, 'f', 2)
                       .arg(item.rect.left(), 7, 'f', 2)
                       .arg(describe(item));
        }
    }
    return out;
}

} // namespace ReportTextDump
