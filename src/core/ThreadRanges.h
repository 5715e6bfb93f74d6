#pragma once
// Independent work over a range of items, cut into consecutive pieces for a few threads.
#include <cstdint>
#include <functional>

namespace kest {

// Work(First, Last) for every piece [First, Last) of [0, Count), on at most Threads threads (the caller
// runs the first piece); returns once all are done. An exception of any piece is raised on the caller after
// the others end. Work must not report progress or read the GUI: the pieces run off the caller's thread.
void RunInThreadRanges(int32_t Threads, int64_t Count,
                       const std::function<void(int64_t First, int64_t Last)>& Work);

// Work(Piece) for every piece of [0, Pieces), on at most Threads threads (the caller one of them), each
// taking the next piece when done with one; returns once every piece is done, without waiting for threads
// that the system has not started by then. A thread held up thus holds up one piece at most. An exception
// ends the handing out; it is raised on the caller after the pieces in hand end.
void RunPiecesOnDemand(int32_t Threads, int64_t Pieces, const std::function<void(int64_t Piece)>& Work);

// Threads that read the pieces of a large file: one a core, at most eight, past which the reading gains
// little.
int ReadingThreads();

}  // namespace kest
