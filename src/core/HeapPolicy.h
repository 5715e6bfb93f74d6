#pragma once
// Reading a large alignment writes hundreds of megabytes of fresh memory, and where the system gives
// transparent huge pages only on request (the usual Linux setting) every 4 KB page of it is a fault of its
// own. The allocator asks for huge pages only when told so at process start, so the program restarts itself
// once, before anything else runs, with that setting added to the allocator's tunables.
#include <string>

namespace kest {

// Does nothing when the user's tunables already name the setting (their choice stands), when the system
// gives huge pages always or never, or off Linux; returns when the restart cannot be made.
void RequestHugePageHeap(char** argv);

// The tunables text with the huge-page setting added; empty when it already names it. No heap pad: every
// thread heap would keep the pad's worth of freed memory resident, hundreds of megabytes on a large search.
std::string HugePageTunables(const char* current);

// Gives the pages of freed heap memory (and the kept spare of large arrays) back to the system. Threads that
// each build and drop large structures leave them in heaps of their own, held until those threads allocate
// again.
void ReturnFreedHeap();

}  // namespace kest
