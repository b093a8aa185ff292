/*
 * Helpers for list panes: deleting and editing the current row of a Dataset, keeping an action's
 * enabled state in step with a dataset, and building a pane's toolbar. paneToolBar creates a
 * Delete action, ties its enabled state to the list through followList, and adds a navigator's
 * edit buttons. The caller holds the connections from followList, so a later call can replace
 * them.
 */
#include "RowCommands.h"

#include "VXCommon.h"
#include "data/Dataset.h"
#include "ui/MessageService.h"

#include "MainArtwork.h"
#include "WindowCommands.h"
#include "data/DatasetNavigator.h"
#include "ui/ErrorGuard.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace RowCommands {

void deleteCurrent(Dataset& list, const DeleteRule& rule)
{
    // An empty list gets only the message, and nothing is removed.
    if (list.isEmpty()) {
        ShowMsg(QString::fromUtf8(rule.emptyMessage), false);
    } else {
        // The key is read before asking, from the row that is current now.
        const int id = list.value(QStringLiteral("ID")).toInt();
        // Any answer other than Cancelled counts as a yes.
        if (ShowMsg(QString::fromUtf8(rule.question), true) != MessageService::Cancelled)
            rule.remove(id);
    }
    // The refresh runs in both cases, so a removed row disappears from the list.
    list.refresh();
}

void editCurrent(Dataset& list, QWidget* appWindow, void (*showEdit)(QWidget*, int))
{
    if (list.isEmpty())
        return;
    // The dialog reads the row from the database: what was typed here must be there first.
    list.post();
    showEdit(appWindow, list.value(QStringLiteral("ID")).toInt());
}

void followList(QAction* action, Dataset* list, QList<QMetaObject::Connection>& connections)
{
    // The old connections are dropped first, so after a call only the new dataset drives the
    // action.
    for (const QMetaObject::Connection& c : std::as_const(connections))
        QObject::disconnect(c);
    connections.clear();
    const auto update = [action, list] {
        // Enabled only for a non-null list that is active, has rows and can be modified.
        action->setEnabled(list && list->isActive() && !list->isEmpty() && list->canModify());
    };
    // Applied at once, so a null list leaves the action disabled and nothing is connected.
    update();
    if (!list)
        return;
    connections << QObject::connect(list, &Dataset::stateChanged, action, update)
                << QObject::connect(list, &Dataset::rowsReplaced, action, update)
                << QObject::connect(list, &Dataset::rowsAppended, action, update)
                << QObject::connect(list, &Dataset::afterScroll, action, update)
                << QObject::connect(list, &Dataset::afterRefresh, action, update);
}

DatasetNavigator* paneToolBar(QWidget* pane, const QString& name, const QList<QAction*>& leading,
                              Dataset* list, const std::function<void()>& onDelete,
                              QList<QMetaObject::Connection>& follows)
{
    auto* bar = new QToolBar(name, pane);
    bar->setObjectName(name);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addActions(leading);
    bar->addSeparator();
    auto* remove = new QAction(MainArtwork::toolPicture(QStringLiteral("edit-delete")),
                               QStringLiteral("Delete"), pane);
    remove->setObjectName(QStringLiteral("dxBarBDBNavDelete"));
    QObject::connect(remove, &QAction::triggered, pane, guarded(onDelete));
    followList(remove, list, follows);
    bar->addAction(remove);
    bar->addSeparator();
    auto* navigator = new DatasetNavigator(pane);
    navigator->setDataset(list);
    WindowCommands::addEditButtons(bar, navigator);
    // The pane's layout must be a QVBoxLayout. The bar goes in first, above the pane's other
    // widgets.
    static_cast<QVBoxLayout*>(pane->layout())->insertWidget(0, bar);
    return navigator;
}

} // namespace RowCommands
