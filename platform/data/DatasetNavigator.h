#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class Dataset;

// The navigator's commands as actions that menus and toolbars share: First, Prior, Next,
// Last, Post, Cancel and Refresh on one dataset, which the owner may switch (a page change).
// Each action is enabled only when it can act: moves when the cursor is not already at that
// end, Post and Cancel while a row is being edited, Refresh while the dataset is open. A
// failing command shows its error (error guard) and changes nothing more. Nothing is asked.
class DatasetNavigator : public QObject
{
    Q_OBJECT

public:
    enum class Command
    {
        First,
        Prior,
        Next,
        Last,
        Post,
        Cancel,
        Refresh
    };

    explicit DatasetNavigator(QObject* parent = nullptr);

    // The dataset the actions act on (not owned); null disables them all.
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    QAction* action(Command command) const;
    // Every action, in the order of Command.
    QList<QAction*> actions() const { return m_actions; }

private:
    void run(Command command);
    void updateActions();

    QPointer<Dataset> m_dataset;
    QList<QAction*> m_actions;
    QList<QMetaObject::Connection> m_connections;
};
