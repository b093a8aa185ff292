#pragma once

#include <QString>
#include <exception>

// What the report's worker threads (the reading thread, the body's stepping thread and the
// compressing threads) do with a failure: an exception that left a thread's function would
// end the program, so each thread catches everything it may throw and hands it to the thread
// that waits on it, which raises it as AppError. A test may make a failure happen at the
// points named here.
namespace WorkerFault {

enum class Point
{
    StartStepping,    // the body's stepping thread is started (on the reading thread)
    StepRows,         // room is made for a chunk of rows stepped ahead
    ReuseRows,        // the rows of a spent batch are kept for the batches after it
    StartCompressing, // a compressing thread sets up its compressor
    PackPage,         // a page is written out for compression
    StartThread,      // the page store starts one of its compressing threads
};

// The exception being handled (call inside a catch block) as an AppError: an AppError as it
// is, any other as "<doing> failed: " and its reason.
std::exception_ptr caught(const QString& doing);

// Calls the test's hook for `point`, which may throw; does nothing unless a test set one.
void reach(Point point);

using Hook = void (*)(Point);
// Sets the hook for the rest of the process (null for none). For tests that inject failures;
// set it while no report runs.
void setHook(Hook hook);

} // namespace WorkerFault
