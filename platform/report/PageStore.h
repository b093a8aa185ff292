#pragma once

#include "ReportDocument.h"

#include <QByteArray>
#include <QList>

// Laid-out pages kept compressed: a report of tens of thousands of pages stays in a few dozen
// megabytes. The page handed out last is kept whole, as a preview asks for it again and again.
class PageStore
{
public:
    void append(const ReportPage& page);
    int count() const { return int(m_pages.size()); }
    // The compressed pages' size in bytes.
    qint64 bytes() const { return m_bytes; }
    // Page `index` (0 <= index < count()).
    ReportPage page(int index) const;

private:
    QList<QByteArray> m_pages;
    qint64 m_bytes = 0;
    mutable int m_lastIndex = -1;
    mutable ReportPage m_last;
};
