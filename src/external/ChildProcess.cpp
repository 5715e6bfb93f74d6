/*
 * Starts one program with posix_spawn as the leader of a new process group, hands its merged
 * output to the parent through a pipe, and finds and ends what it started by following parent ids
 * in /proc. The usual order is Start, Read until it returns 0, then Wait; KillTree may come from
 * another thread meanwhile. FPid and FReaped together tell whether the id still belongs to this
 * child, and FKillLock keeps reaping and signalling apart. The destructor kills and reaps a child
 * nobody waited for.
 */
#include "external/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "core/KestErrors.h"

extern char** environ;

namespace kest {

namespace {

// Parent and state of one process from /proc/<pid>/stat; false when it is gone.
bool ReadStat(pid_t pid, pid_t& parent, char& state) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The command name may hold blanks and parentheses: the fields start after the last ")".
  const size_t close = line.rfind(')');
  // In "42 (sh) S 7 ..." the last ")" is at index 6, so the state is at 8 and the parent id starts
  // at 10; a shorter line counts as a process that is gone.
  if (close == std::string::npos || close + 4 >= line.size()) return false;
  state = line[close + 2];
  parent = static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10));
  return true;
}

std::map<pid_t, std::vector<pid_t>> ChildrenByParent() {
  std::map<pid_t, std::vector<pid_t>> out;
  DIR* dir = opendir("/proc");
  if (!dir) return out;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Names such as "self" do not parse as a whole positive number, so only process folders pass.
    if (pid <= 0 || *end) continue;
    pid_t parent = 0;
    char state = 0;
    if (ReadStat(static_cast<pid_t>(pid), parent, state)) out[parent].push_back(static_cast<pid_t>(pid));
  }
  closedir(dir);
  return out;
}

}  // namespace

std::vector<pid_t> DescendantProcesses(pid_t root) {
  std::vector<pid_t> found;
  std::set<pid_t> seen{root};
  // A process may fork while the table is read: a few snapshots catch its children, never an endless walk.
  for (int round = 0; round < 4; ++round) {
    const auto children = ChildrenByParent();
    const size_t before = found.size();
    std::vector<pid_t> queue{root};
    // Later rounds start from everything found so far, so a descendant that lost its link to root
    // still has its own children searched.
    queue.insert(queue.end(), found.begin(), found.end());
    for (size_t i = 0; i < queue.size() && found.size() < 4096; ++i) {
      auto it = children.find(queue[i]);
      if (it == children.end()) continue;
      for (pid_t c : it->second)
        if (seen.insert(c).second) {
          found.push_back(c);
          queue.push_back(c);
        }
    }
    if (found.size() == before) break;
  }
  return found;
}

// An ended child keeps its /proc entry until it is reaped, so the state decides; otherwise
// KillTree would wait out its whole grace time for a zombie.
bool ProcessAlive(pid_t pid) {
  pid_t parent = 0;
  char state = 0;
  return pid > 0 && ReadStat(pid, parent, state) && state != 'Z' && state != 'X';
}

TChildProcess::~TChildProcess() {
  if (FPid.load() > 0 && !FReaped.load()) {
    KillTree(200);
    Wait();
  }
  if (FReadFd >= 0) close(FReadFd);
}

void TChildProcess::Start(const std::string& exePath, const std::vector<std::string>& args,
                          const std::string& workDir) {
  // The child changes folder before it starts the program: a relative path would be taken from there.
  std::error_code ec;
  const std::string exe =
      exePath.find('/') == std::string::npos ? exePath : std::filesystem::absolute(exePath, ec).string();
  int fds[2];
  // Close-on-exec keeps both pipe ends out of other programs started meanwhile; an inherited write
  // end would keep Read from ever seeing the end. The copies made on 1 and 2 do not carry the
  // flag.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw EKestError(std::string("unable to create a pipe: ") + strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  sigset_t none, defaults;
  // Blocked and ignored signals survive an exec, so the mask is emptied and these signals go back
  // to their defaults; otherwise the child could miss the SIGTERM of KillTree.
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its own write end, or Read would still wait after the child had closed
  // its output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw EKestError("unable to start " + exe + ": " + strerror(rc));
  }
  FReadFd = fds[0];
  FReaped = false;
  FKilled = false;
  FPid = pid;
}

size_t TChildProcess::Read(char* buffer, size_t size) {
  if (FReadFd < 0) return 0;
  for (;;) {
    const ssize_t n = read(FReadFd, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return 0;
  }
}

TChildExit TChildProcess::Wait() {
  TChildExit out;
  const pid_t pid = FPid.load();
  if (pid <= 0 || FReaped.load()) return out;
  // Wait without reaping first, so that KillTree never signals an id the system already gave away.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  // The wait above runs without the lock, so a stop can still get in. From here the child is a
  // zombie whose id stays reserved until waitpid, and KillTree sees either that id or FReaped.
  std::lock_guard<std::mutex> lock(FKillLock);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  FReaped = true;
  if (WIFSIGNALED(status)) {
    out.Signalled = true;
    out.Code = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    out.Code = WEXITSTATUS(status);
  }
  return out;
}

bool TChildProcess::Running() const {
  return FPid.load() > 0 && !FReaped.load() && ProcessAlive(FPid.load());
}

bool TChildProcess::KillTree(int graceMs) {
  std::lock_guard<std::mutex> lock(FKillLock);
  const pid_t pid = FPid.load();
  if (pid <= 0 || FReaped.load()) return false;
  FKilled = true;
  // Found before anything dies: a descendant whose parent ended is adopted elsewhere and lost to the walk.
  std::vector<pid_t> tree = DescendantProcesses(pid);
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  for (pid_t p : tree) kill(p, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  for (;;) {
    bool alive = ProcessAlive(pid);
    for (pid_t p : tree) alive = alive || ProcessAlive(p);
    if (!alive || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A second walk picks up what was started during the grace time; an id listed twice is merely
  // signalled twice.
  for (pid_t p : DescendantProcesses(pid)) tree.push_back(p);
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  for (pid_t p : tree)
    if (ProcessAlive(p)) kill(p, SIGKILL);
  return true;
}

}  // namespace kest
