#pragma once
// One hidden child program started from an argument vector in its own process group, with standard error
// merged into the standard output that the parent reads, and a stop that ends the whole process tree.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace kest {

// How a child ended.
struct TChildExit {
  bool Signalled = false;  // ended by a signal instead of an exit
  int Code = -1;           // exit status, or the signal number when Signalled
};

class TChildProcess {
 public:
  TChildProcess() = default;
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts exe with args in workDir (only the child changes folder); raises EKestError when it cannot.
  void Start(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir);
  // Reads what the child wrote, at most size bytes; 0 when every writer closed the output. Blocks.
  size_t Read(char* buffer, size_t size);
  // Waits for the child and reaps it.
  TChildExit Wait();
  bool Running() const;
  pid_t Pid() const { return FPid.load(); }
  // Ends the group and the descendants that left it: SIGTERM, and SIGKILL to those still alive after
  // graceMs. Any thread; safe after the child ended. False when no child was running.
  bool KillTree(int graceMs = 1000);
  bool KilledByStop() const { return FKilled.load(); }

 private:
  std::atomic<pid_t> FPid{-1};
  std::atomic<bool> FReaped{false};
  std::atomic<bool> FKilled{false};
  int FReadFd = -1;
  std::mutex FKillLock;
};

// The processes whose parent chain leads to root (root itself excluded), read from /proc; bounded so that a
// process table that changes underneath never loops forever.
std::vector<pid_t> DescendantProcesses(pid_t root);
// True while a process of that id exists and is no zombie.
bool ProcessAlive(pid_t pid);

}  // namespace kest
