#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QSplitter;
class QTabWidget;
class QWidget;

// The pieces Quillmoor's and Mossgrove's main windows build their pages from. Every widget
// returned is new and unparented until the caller places it; the parts passed in are taken over.
namespace PageLayout {

// A splitter over `parts`, in order, none of which can be collapsed to nothing.
QSplitter* splitter(Qt::Orientation orientation, const QList<QWidget*>& parts);

// A page with the list on the left, at `listWidth` pixels, and the details beside it taking
// what the page gains in width; `detailsWidth` is the details' share at the start. The
// splitter is named `splitterName` when one is given.
QWidget* listAndDetails(QWidget* list, QWidget* details, int listWidth, int detailsWidth,
                        const QString& splitterName = QString());

// An empty tab named `name` added to `owner`, with a margin-less vertical layout for the pane
// that fills it later.
QWidget* paneTab(QTabWidget* owner, const char* name, const QString& caption);

} // namespace PageLayout
