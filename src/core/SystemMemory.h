#pragma once
// The physical memory that the system can still give this process, for checks made before large allocations.
#include <cstdint>
#include <functional>

namespace kest {

// Bytes available (MemAvailable of the kernel, or free pages); -1 when the system does not tell.
int64_t GetAvailablePhysicalMemory();
// Replaces the query (tests); an empty function restores the system's.
void SetAvailablePhysicalMemoryQuery(std::function<int64_t()> Query);

// This process's peak and current resident memory in bytes, from the kernel's process status (VmHWM and
// VmRSS); -1 when it does not tell.
int64_t PeakProcessMemoryBytes();
int64_t CurrentProcessMemoryBytes();

}  // namespace kest
