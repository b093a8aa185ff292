#pragma once

#include "RecordDialog.h"

// The fields of the service-log dialogs, top to bottom.
QList<FieldDescriptor> ServiceFields();

// Fills a service dialog's two read-only boxes from a job's keys (-1 for none): "ebComputer"
// with the machine's name, "ebItem" with the part's description, or the product's name when
// the job names a product. A key that names no row leaves its box as it was (empty).
void ShowServiceItems(RecordDialog& dialog, int computerId, int itemId, int softwareId);

// New Service Log: collects a service job for the caller's TServiceLog and hands it to the
// service-log library (Sallowe), which inserts the row. Shows only the log's keys (as the
// machine and item boxes) and its Details; the dates start as today, the vendor and technician
// empty, "Completed" unticked. The keys go to the library as the caller set them.
class TfrmNewService : public RecordDialog
{
    Q_OBJECT

public:
    // log is the caller's and must outlive the dialog. Raises AppError when the database
    // cannot be opened.
    TfrmNewService(QWidget* parent, TServiceLog& log);

    // The key of the job the dialog stored, or -1 while it has stored none.
    int storedKey() const { return m_key; }

protected:
    // Copies the values into the log and calls the library. Raises AppError with the
    // library's or the loader's message; the log is then as it was.
    void store(const FieldValues& values) override;

private:
    TServiceLog& m_log;
    int m_key = -1;
};

// Runs New Service Log over appWindow for log (the caller's; it frees it afterwards). Returns
// QDialog::Rejected however it closed; callers re-read the servicing list instead.
int ShowNewServiceDialog(QWidget* appWindow, TServiceLog& log);

// As ShowNewServiceDialog, for a job logged with a change that may still fail: returns the
// key of the job stored, or -1 when the user stored none.
int LogServiceJob(QWidget* appWindow, TServiceLog& log);

// Deletes again the jobs with those keys, logged for a change that then failed, so that no
// job tells of what did not happen. Returns a line for each job that could not be deleted
// (to add to the failure's message), or an empty text.
QString TakeBackServiceLogs(const QList<int>& keys);

// Logs a new service job for a machine, part and product (each a key, -1 for none): a
// TServiceLog with these keys runs New Service Log over appWindow (null: the active window).
// Callers pass (machine, -1, -1) for a machine, (-1, part, -1) for a spare part, (machine,
// part, -1) for a fitted part, (-1, -1, product) for a product and (machine, -1, product)
// for an installation. Re-reads nothing.
void NewServiceLog(int computerId, int itemId, int softwareId, QWidget* appWindow = nullptr);
