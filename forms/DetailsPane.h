#pragma once

#include "DetailPanel.h"
#include "data/DatasetModel.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <utility>

class Dataset;
class DatasetNavigator;
class FittedGrid;
class QAction;
class QMenu;
class QToolBar;

// The shape the main window's tab panes share: a grid over one of the data module's
// master-linked lists, data-aware editors of its current row beside or below the grid, and a
// toolbar of the pane's own commands followed by the navigator's "Post", "Cancel" and
// "Refresh" on the list. A pane is its table of columns, editors and commands.
//
// Every command and the grid's double-click first post the list's pending in-place edit, so
// nothing typed in the editors is lost or overwritten by what the command does; when that
// post fails its error is shown (error guard), the edit is kept and the command does not run.
// Row changes and re-reads post through the dataset layer itself.
//
// The pane owns its widgets; the list and the vendor list belong to the data module, which
// must outlive the pane.
class DetailsPane : public QWidget
{
    Q_OBJECT

public:
    struct Layout
    {
        QString name;    // the pane's objectName ("frmComponents")
        QString toolBar; // the toolbar's objectName and title ("Components")
        QString grid;    // the grid's objectName ("grdComponent")
        QList<DatasetModel::Column> columns;
        QList<double> columnShares; // empty: equal shares
        QString panel;              // the editors' panel objectName
        QList<DetailPanel::Field> fields;
        // The editors' objectNames by field ("Description" -> "ComponentDescription").
        QList<std::pair<QString, QString>> editorNames;
        int minVertRange = 0;
        int helpContext = 0; // F1 context of the editors; 0 for none
        // Horizontal: the grid left of the editors, its width kept; Vertical: the grid above
        // them, its height kept.
        Qt::Orientation split = Qt::Horizontal;
        QString storageSection; // form-storage section ("Details_Components")
        int gridSize = 200;     // the grid's first width or height in pixels
    };

    // What a Delete command says and calls.
    struct DeleteRule
    {
        const char* emptyMessage; // shown when the list has no row; null: nothing is shown
        const char* question;     // asked (OK/Cancel) before anything is deleted
        void (*remove)(int key);  // the record library's delete; raises AppError
        const char* keyField;     // the list's key ("ID", "MediaID")
    };
    // list: the data module's dataset the grid and editors show (not owned); vendorList: the
    // rows vendor editors choose from (null when no editor is a vendor box; one without a
    // parent becomes the pane's, otherwise it is not owned).
    DetailsPane(const Layout& layout, Dataset* list, QAbstractItemModel* vendorList,
                QWidget* parent);

    // A list model of vendors ("ID", "Organisation") over the data module's vendor list, for
    // the vendor editors; without a parent, for the pane to adopt.
    static QAbstractItemModel* vendorModel(Dataset* vendorList);

    // The pane's command of that objectName; null when there is none.
    QAction* command(const QString& name) const;
    FittedGrid* grid() const { return m_grid; }
    DetailPanel* details() const { return m_details; }
    Dataset* list() const { return m_list; }
    DatasetNavigator* navigator() const { return m_navigator; }

protected:
    // A command of the pane, named and captioned as given, its caption as hint; handler runs
    // after the pending edit is posted. toolBar: also placed on the toolbar, before the
    // navigator (after a separator when separatorBefore).
    QAction* addCommand(const char* name, const char* caption, const QIcon& icon,
                        std::function<void()> handler, bool toolBar = true,
                        bool separatorBefore = false);
    // The grid's double-click, run after the pending edit is posted.
    void onDoubleClick(std::function<void()> handler);
    // Gives a toolbar command a drop-down menu of other commands; its button runs the command.
    QMenu* addMenu(QAction* command, const QString& menuName, const QList<QAction*>& items);
    // Posts the list's pending in-place edit; raises AppError when the post fails.
    void postPending();

    // Delete of the list's current row: takes the row's key before asking, so OK deletes the
    // row the user was asked about; re-reads the list afterwards, also after the message or
    // Cancel. An error of the library ends the command before the re-read.
    void deleteCurrent(const DeleteRule& rule);
    // The current row's value of a field as a key (-1 when blank).
    int currentKey(const char* field) const;
    // The window the pane's dialogs open over.
    QWidget* appWindow() const { return window(); }

private:
    std::function<void()> afterPosting(std::function<void()> handler);

    Dataset* m_list;
    QToolBar* m_bar = nullptr;
    QAction* m_navigatorStart = nullptr; // the separator before the navigator's buttons
    DatasetNavigator* m_navigator = nullptr;
    FittedGrid* m_grid = nullptr;
    DetailPanel* m_details = nullptr;
};
