/*
 * Builds one QAction per command from the Commands table, each running run() with its command when
 * triggered, and keeps their enabled state in step with the current dataset. setDataset() drops
 * every connection to the previous dataset before connecting the new one, so an old dataset's
 * signals no longer refresh the actions. updateActions() runs after each change of dataset, state,
 * cursor or rows, and after every command.
 */
#include "DatasetNavigator.h"

#include "Dataset.h"
#include "ui/ErrorGuard.h"

#include <QAction>

namespace {
struct CommandText
{
    DatasetNavigator::Command command;
    const char* text;
};

// Entries follow the order of Command, because action() indexes m_actions by the enum's value; a
// reordered or missing entry returns the wrong action or runs past the list's end.
constexpr CommandText Commands[] = {
    {DatasetNavigator::Command::First, "First"},     {DatasetNavigator::Command::Prior, "Prior"},
    {DatasetNavigator::Command::Next, "Next"},       {DatasetNavigator::Command::Last, "Last"},
    {DatasetNavigator::Command::Post, "Post"},       {DatasetNavigator::Command::Cancel, "Cancel"},
    {DatasetNavigator::Command::Refresh, "Refresh"},
};
} // namespace

DatasetNavigator::DatasetNavigator(QObject* parent) : QObject(parent)
{
    for (const CommandText& c : Commands) {
        auto* action = new QAction(QString::fromLatin1(c.text), this);
        action->setObjectName(QString::fromLatin1(c.text));
        action->setToolTip(action->text());
        // The command is captured by value, so each action keeps its own command after the loop
        // moves on.
        connect(action, &QAction::triggered, this, [this, command = c.command] { run(command); });
        m_actions.append(action);
    }
    updateActions();
}

QAction* DatasetNavigator::action(Command command) const
{
    return m_actions.at(int(command));
}

void DatasetNavigator::setDataset(Dataset* dataset)
{
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        const auto update = [this] { updateActions(); };
        m_connections << connect(dataset, &Dataset::stateChanged, this, update)
                      << connect(dataset, &Dataset::afterScroll, this, update)
                      << connect(dataset, &Dataset::rowsAppended, this, update)
                      << connect(dataset, &Dataset::rowsReplaced, this, update)
                      << connect(dataset, &QObject::destroyed, this, [this] {
                             m_dataset = nullptr;
                             updateActions();
                         });
    }
    updateActions();
}

void DatasetNavigator::run(Command command)
{
    Dataset* dataset = m_dataset;
    if (!dataset)
        return;
    // A thrown error is shown by the error guard, and updateActions() still runs after it.
    ErrorGuard::run([&] {
        switch (command) {
        case Command::First:
            dataset->first();
            break;
        case Command::Prior:
            dataset->prior();
            break;
        case Command::Next:
            dataset->next();
            break;
        case Command::Last:
            dataset->last();
            break;
        case Command::Post:
            dataset->post();
            break;
        case Command::Cancel:
            dataset->cancel();
            break;
        case Command::Refresh:
            dataset->refresh();
            break;
        }
    });
    updateActions();
}

void DatasetNavigator::updateActions()
{
    Dataset* dataset = m_dataset;
    const bool active = dataset && dataset->isActive();
    const bool editing = active && dataset->state() == Dataset::State::Edit;
    // An empty open dataset disables all four moves but keeps Refresh enabled.
    const bool back = active && !dataset->isEmpty() && !dataset->isFirst();
    const bool forward = active && !dataset->isEmpty() && !dataset->isLast();
    action(Command::First)->setEnabled(back);
    action(Command::Prior)->setEnabled(back);
    action(Command::Next)->setEnabled(forward);
    action(Command::Last)->setEnabled(forward);
    action(Command::Post)->setEnabled(editing);
    action(Command::Cancel)->setEnabled(editing);
    action(Command::Refresh)->setEnabled(active);
}
