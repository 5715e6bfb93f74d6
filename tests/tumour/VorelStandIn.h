#pragma once
// tests/data/vorel/vorel_stand_in.py on a free loopback port, started once per test program; Reset empties
// its replies and log and points the Vorel address setting at it. Header-only: engine and window tests
// share it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace kest::test {

class TVorelStandIn {
 public:
  static TVorelStandIn& Shared() {
    static TVorelStandIn server;
    server.Reset();
    return server;
  }
  // For a suite's SetUpTestSuite, after it has set its own variables: a main form starts threads as it is
  // made (its background checks), and the C library's time functions read the environment there; a variable
  // added while they run moves the environment under them (a crash), one that exists only takes a new value.
  // So the stand-in's address is added before any form of the suite is made.
  static void BeforeForms() { Shared(); }

  TVorelStandIn() {
    FDir = MakeTempDir("vorel");
    FRoot = FDir / "root";
    std::filesystem::create_directories(FRoot);
    const std::string portFile = (FDir / "port").string();
    const std::string script = DataPath("vorel/vorel_stand_in.py").string();
    const std::string root = FRoot.string(), log = LogPath();
    FPid = fork();
    if (FPid == 0) {
      execl("/usr/bin/python3", "python3", script.c_str(), root.c_str(), log.c_str(), portFile.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 6000 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(portFile) >> FPort;
    Url = "http://127.0.0.1:" + std::to_string(FPort);
  }
  ~TVorelStandIn() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  TVorelStandIn(const TVorelStandIn&) = delete;
  TVorelStandIn& operator=(const TVorelStandIn&) = delete;

  void Reset() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(FRoot, ec))
      std::filesystem::remove_all(e.path(), ec);
    std::ofstream(LogPath(), std::ios::trunc);
    setenv("KEST_VOREL_URL", Url.c_str(), 1);
  }
  static void Unreachable() { setenv("KEST_VOREL_URL", "http://127.0.0.1:1", 1); }

  // The reply to a gene search "key=value" (the query as the program sends it).
  void SearchReply(const std::string& query, const std::string& xml) {
    Serve("Kest-MD/searchForSeq.php@" + Encode(query), xml);
  }
  void SearchStatus(const std::string& query, int status) {
    Serve("Kest-MD/searchForSeq.php@" + Encode(query) + ".status", std::to_string(status));
  }
  void SearchDelay(const std::string& query, double seconds) {
    Serve("Kest-MD/searchForSeq.php@" + Encode(query) + ".delay", std::to_string(seconds));
  }
  void Alignment(const std::string& nm, const std::string& text) {
    Serve("Kest-MD/46SpeciesAlignments/" + nm + ".kst", text);
  }
  void Serve(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories((FRoot / relative).parent_path());
    WriteFileBytes(FRoot / relative, bytes);
  }

  std::vector<nlohmann::json> Requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : Requests()) out.push_back(r["path"].get<std::string>());
    return out;
  }
  static std::string Body(const nlohmann::json& request) {
    const std::string hex = request["body_hex"].get<std::string>();
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
  }

  std::string Url;

 private:
  // Python's quote(query, safe=""): every byte but the unreserved ones percent-encoded.
  static std::string Encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
      if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  }
  std::string LogPath() const { return (FDir / "requests.log").string(); }
  std::filesystem::path FDir, FRoot;
  pid_t FPid = -1;
  int FPort = 0;
};

}  // namespace kest::test
