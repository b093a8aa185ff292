/*
 * Builds a tab pane from a Layout table. The toolbar, grid and detail panel are created first,
 * then the grid and panel are placed in a splitter, and the grid's size is handed to FormStorage.
 * Commands and the grid's double-click are wrapped by afterPosting and then guarded, so
 * postPending runs before every handler, and an AppError from the post ends the call before the
 * handler runs. deleteCurrent and currentKey read the list directly, and the list is re-read once
 * each delete finishes.
 */
#include "DetailsPane.h"

#include "FittedGrid.h"
#include "PageLayout.h"
#include "VXCommon.h"
#include "WindowCommands.h"
#include "data/Dataset.h"
#include "data/DatasetNavigator.h"
#include "ui/AccessibleName.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DetailsPane::DetailsPane(const Layout& layout, Dataset* list, QAbstractItemModel* vendorList,
                         QWidget* parent)
    : QWidget(parent), m_list(list)
{
    setObjectName(layout.name);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);

    m_bar = new QToolBar(layout.toolBar, this);
    m_bar->setObjectName(layout.toolBar);
    m_bar->setIconSize(QSize(20, 20));
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Added before any command exists: addCommand inserts ahead of this separator, so the pane's
    // commands stay left of the navigator's buttons, in the order they were added.
    m_navigatorStart = m_bar->addSeparator();
    m_navigator = new DatasetNavigator(this);
    m_navigator->setDataset(list);
    WindowCommands::addEditButtons(m_bar, m_navigator);
    box->addWidget(m_bar);

    m_grid = new FittedGrid(layout.grid, list, layout.columns);
    AccessibleName::set(m_grid, layout.toolBar);
    if (!layout.columnShares.isEmpty())
        m_grid->setColumnShares(layout.columnShares);
    // An unparented model, as vendorModel returns, is adopted so it is deleted with the pane; a
    // model that already has a parent keeps that owner.
    if (vendorList && !vendorList->parent())
        vendorList->setParent(this);
    m_details = new DetailPanel(layout.panel, list, layout.fields, layout.minVertRange, vendorList);
    // Overrides the "panel.field" names the panel gave its controls; pairs naming a field the
    // panel lacks are skipped.
    for (const auto& [field, control] : layout.editorNames) {
        if (QWidget* editor = m_details->editor(field))
            editor->setObjectName(control);
    }
    if (layout.helpContext)
        HelpService::setContext(m_details, layout.helpContext);
    QSplitter* split = PageLayout::splitter(layout.split, {m_grid, m_details});
    // Index 1 is the detail panel, so it takes the extra space when the splitter grows while the
    // grid stays near its size.
    split->setStretchFactor(1, 1);
    split->setSizes({layout.gridSize, 400});
    box->addWidget(split, 1);

    // The stored key is the grid's name plus the split's measure, e.g. "grdComponent.Width" for a
    // horizontal split.
    const QString size =
        layout.split == Qt::Horizontal ? QStringLiteral(".Width") : QStringLiteral(".Height");
    new FormStorage(this, layout.storageSection, {layout.grid + size}, false);
}

QAbstractItemModel* DetailsPane::vendorModel(Dataset* vendorList)
{
    return new DatasetModel(vendorList,
                            {{QStringLiteral("ID"), QStringLiteral("ID")},
                             {QStringLiteral("Organisation"), QStringLiteral("Organisation")}});
}

QAction* DetailsPane::command(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* DetailsPane::addCommand(const char* name, const char* caption, const QIcon& icon,
                                 std::function<void()> handler, bool toolBar, bool separatorBefore)
{
    auto* action = new QAction(icon, QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(action->text());
    connect(action, &QAction::triggered, this, guarded(afterPosting(std::move(handler))));
    if (toolBar) {
        // Inserting before m_navigatorStart puts the separator to the left of the command added
        // next.
        if (separatorBefore)
            m_bar->insertSeparator(m_navigatorStart);
        m_bar->insertAction(m_navigatorStart, action);
    }
    return action;
}

void DetailsPane::onDoubleClick(std::function<void()> handler)
{
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            guarded(afterPosting(std::move(handler))));
}

QMenu* DetailsPane::addMenu(QAction* command, const QString& menuName, const QList<QAction*>& items)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(menuName);
    menu->addActions(items);
    command->setMenu(menu);
    // widgetForAction gives null for a command not on the toolbar; the menu is still attached,
    // only the split-button mode is skipped.
    if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(command)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    return menu;
}

void DetailsPane::postPending()
{
    m_list->post();
}

void DetailsPane::deleteCurrent(const DeleteRule& rule)
{
    if (m_list->isEmpty()) {
        if (rule.emptyMessage)
            ShowMsg(QString::fromUtf8(rule.emptyMessage), false);
    } else {
        // Read before the question is asked, so a row change while the message is open cannot
        // change which row is deleted; a blank key reaches remove as -1.
        const int key = currentKey(rule.keyField);
        // Any answer other than Cancelled deletes.
        if (ShowMsg(QString::fromUtf8(rule.question), true) != MessageService::Cancelled)
            rule.remove(key);
    }
    // Reached on the empty path and after Cancel too; an AppError from remove skips this re-read.
    m_list->refresh();
}

int DetailsPane::currentKey(const char* field) const
{
    const QVariant value = m_list->value(QString::fromLatin1(field));
    // Only a null value maps to -1; a non-numeric value gives toInt's 0.
    return value.isNull() ? -1 : value.toInt();
}

std::function<void()> DetailsPane::afterPosting(std::function<void()> handler)
{
    // The lambda owns the handler and captures this; every connection made with it uses the pane
    // as context, so Qt drops it with the pane.
    return [this, handler = std::move(handler)] {
        postPending();
        handler();
    };
}
