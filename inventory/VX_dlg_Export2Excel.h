#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <memory>

class DatabaseConnection;
class QPlainTextEdit;

// The Excel export's progress window, "Exporting data to excel": a status box with one line per
// step, and no close button (the window closes itself when the export ends).
class TfrmExport : public QWidget
{
    Q_OBJECT

public:
    // Opens the database in the database directory (GetNetworkDirectory). Throws AppError when it
    // cannot be opened; no export starts then. The window is shown at once, centred on the
    // screen, above `owner` (which may be null).
    explicit TfrmExport(QWidget* owner = nullptr);
    ~TfrmExport() override;

    // Writes the whole inventory into a new workbook, "Corvantis Inventory <date and time>.xlsx"
    // in a new private folder (mode 0700) under the temporary directory, reading every table in
    // one read transaction, and hands the file to the desktop's spreadsheet program through the
    // shell service; when nothing can open it, a plain message names the file. Returns true
    // when the workbook was written. When it was not (the folder or the file could not be made,
    // a worksheet could not be added, the file could not be finished) it returns false, and
    // nothing is left on disk and nothing is opened. A database error throws AppError, with the
    // same clean-up: a table the export reads that is missing or damaged (RequireExportTables)
    // is found before the workbook is begun; a read that fails midway ends the export there.
    // The window closes in every case.
    bool ExportAll();
    // The cells the last ExportAll() cut at the spreadsheet's cell limit (TQuorbyExport::cutCells).
    const QStringList& cutCells() const { return m_cutCells; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addStatus(const QString& line);
    void keepAlive();
    // Draws the window at once, waiting (a second at most) for the window system to show it.
    void drawNow();

    QPlainTextEdit* m_status = nullptr;
    std::unique_ptr<DatabaseConnection> m_db;
    bool m_running = false;
    QStringList m_cutCells;
    QElapsedTimer m_sinceRepaint;
};

// The Export command's run: creates the progress window above mainWindow, runs the export and,
// when it fails, shows "Unknown Error Exporting to Excel. Please check Excel is installed and
// running correctly." as a plain message. When texts were cut at the spreadsheet's cell limit,
// a plain message afterwards names those cells (the progress window has closed by then). The window
// is freed in every case. A database error (the database cannot be opened or read) throws AppError
// for the caller's error guard.
void RunExcelExport(QWidget* mainWindow);
