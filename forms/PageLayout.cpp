/*
 * Builds the splitters and tabs that pages are put together from. listAndDetails wraps a
 * splitter() in a container without margins, so the list keeps its width while the details take
 * the rest.
 */
#include "PageLayout.h"

#include "core/Named.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace PageLayout {

QSplitter* splitter(Qt::Orientation orientation, const QList<QWidget*>& parts)
{
    auto* split = new QSplitter(orientation);
    // Neither side can be dragged shut, so no pane can vanish out of reach.
    split->setChildrenCollapsible(false);
    for (QWidget* part : parts)
        split->addWidget(part);
    return split;
}

QWidget* listAndDetails(QWidget* list, QWidget* details, int listWidth, int detailsWidth,
                        const QString& splitterName)
{
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter* split = splitter(Qt::Horizontal, {list, details});
    if (!splitterName.isEmpty())
        split->setObjectName(splitterName);
    // Stretch 0 for the list and 1 for the details: width the page gains goes to the details
    // alone.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({listWidth, detailsWidth});
    layout->addWidget(split);
    return container;
}

QWidget* paneTab(QTabWidget* owner, const char* name, const QString& caption)
{
    auto* tab = named<QWidget>(name);
    auto* layout = new QVBoxLayout(tab);
    // No margins, so the pane added later fills the tab edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    owner->addTab(tab, caption);
    return tab;
}

} // namespace PageLayout
