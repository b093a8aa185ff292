#pragma once

#include <QMainWindow>

class QAction;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace Brackenfold {

// Brackenfold's main window, "Dunmarrow Lite": the report catalogue (ReportCatalogue) as a tree
// on the left, the description of the report last clicked on the right, and the commands "Show
// Report", "Close", "Contents" and "About". It keeps no settings.
//
// Components: tree "treeReports", description box "memReportDescription", commands (actions)
// "dxBarButtonShowReport", "dxBarButtonClose", "dxBarButtonContents", "dxBarButtonAbout",
// toolbar "Standard". Handlers run inside the error guard: an error in a report is shown and
// the window stays as it was.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QPlainTextEdit* descriptionBox() const { return m_description; }
    // The command of that objectName; null when none has it.
    QAction* command(const QString& name) const;

    // A click in the tree: the description of the selected report, empty for a group or when
    // nothing is selected.
    void treeReportsChange();
    // Runs the entry of the selected report; nothing for a group, a report without entry, or
    // no selection. Throws AppError as the entry does.
    void PreviewReport();

    // Help's contents, and the About box.
    static constexpr int ContentsHelpContext = 140;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing ends the program, and the help window closes too.
    void closeEvent(QCloseEvent* event) override;

private:
    void createCommands();
    void createTree();
    QWidget* createDescription();

    QTreeWidget* m_tree = nullptr;
    QPlainTextEdit* m_description = nullptr;
};

// Brackenfold's About box: a fresh box showing "Dunmarrow" and the edition and version, run
// modally; it frees itself when closed. Returns the modal result.
int ShowAboutBox(QWidget* parent = nullptr);

} // namespace Brackenfold
