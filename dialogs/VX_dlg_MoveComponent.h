#pragma once

#include "RecordDialog.h"

// Move part: puts one part into another machine through the part library (Pevrin), after
// optionally logging its removal from the machine it leaves and its installation in the new
// one as service jobs. Serves Move Component on the hardware components pane and Install on
// the spare-parts page.
//
// OK loads the part library and finds its export before any service dialog shows, so a
// missing library logs nothing. The logs and the move land together or not at all: when the
// move fails, the logs written for it are deleted again and the dialog stays open. Cancelling
// a service dialog does not stop the move.
class TfrmMoveComponent : public RecordDialog
{
    Q_OBJECT

public:
    // Logs one service job: runs a New Service dialog over parent for log and returns the key
    // of the job it stored, or -1 when none was stored. Raises AppError for a failure.
    using ServiceLogger = int (*)(QWidget* parent, TServiceLog& log);

    // partId: the part to move; fromComputerId: the machine it is in, -1 for a spare part (the
    // machine box lists every machine but that one). Raises AppError when the database cannot
    // be opened.
    TfrmMoveComponent(QWidget* parent, int partId, int fromComputerId);

    // Replaces how service jobs are logged (for tests; null: New Service Log, the default);
    // returns the one before.
    static ServiceLogger setServiceLogger(ServiceLogger logger);

protected:
    void store(const FieldValues& values) override;

private:
    QList<int> logMove(int toComputerId);

    int m_partId;
    int m_fromComputerId;
};

// Runs Move part over appWindow for the part partId, which is in fromComputerId (-1: a spare
// part), and frees it. Returns QDialog::Rejected however it closed; callers re-read their
// lists afterwards.
int ShowMoveComponentDialog(QWidget* appWindow, int partId, int fromComputerId);
