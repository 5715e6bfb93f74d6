#pragma once
// The main window's note that a multithreaded calculation runs: only one may run at a time.
namespace kest {

bool MultithreadedCalcIsRunning();
void SetMultithreadedCalcIsRunning(bool on);
// The single-threaded likelihood analyses running beside it.
int NumSingleThreadedMLAnalyses();
void SetNumSingleThreadedMLAnalyses(int count);

}  // namespace kest
