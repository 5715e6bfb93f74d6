#pragma once
// The launchers of Tajima's two tests: options, the prepared sequences and their checks, then the worker
// thread whose end the main window's handlers show.
#include "core/KESTThread.h"

namespace kest {

class TProcessPack;

void ProcessTajimaClockTest(TProcessPack& request);
void ProcessTajimaNeutralityTest(TProcessPack& request);

// The main window's handlers of the two threads; launchers set them as the threads' termination handlers.
void SetTajimaDoneHandlers(TKESTThread::TNotifyEvent neutrality, TKESTThread::TNotifyEvent clock);

// The two launchers in the dispatcher's table.
void RegisterTajimaTestLaunchers();

}  // namespace kest
