#pragma once
// tests/data/external/https_stand_in.py on a free loopback port, started once per test program (Python's
// start-up is slow on a loaded machine); Reset empties its files and log and points the program's server and
// CA settings at it. Header-only so engine and window tests share it.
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

class THttpsStandIn {
 public:
  static THttpsStandIn& Shared() {
    static THttpsStandIn server;
    server.Reset();
    return server;
  }

  THttpsStandIn() {
    FDir = MakeTempDir("https");
    FRoot = FDir / "root";
    std::filesystem::create_directories(FRoot);
    const std::string portFile = (FDir / "port").string();
    const std::string script = DataPath("external/https_stand_in.py").string();
    const std::string cert = DataPath("external/loopback_cert.pem").string();
    const std::string key = DataPath("external/loopback_key.pem").string();
    const std::string root = FRoot.string(), log = LogPath();
    FPid = fork();
    if (FPid == 0) {
      execlp("python3", "python3", script.c_str(), root.c_str(), log.c_str(), portFile.c_str(), cert.c_str(),
             key.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 6000 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(portFile) >> FPort;
    Url = "https://127.0.0.1:" + std::to_string(FPort) + "/";
    FCert = cert;
    Reset();
  }

  void Reset() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(FRoot, ec))
      std::filesystem::remove_all(e.path(), ec);
    std::ofstream(LogPath(), std::ios::trunc);
    setenv("KEST_RELEASE_SERVER_URL", Url.c_str(), 1);
    setenv("KEST_CA_BUNDLE", FCert.c_str(), 1);
  }
  // The program's server setting names a loopback port where nobody listens, as when the server is down.
  static void Unreachable() { setenv("KEST_RELEASE_SERVER_URL", "https://127.0.0.1:1/", 1); }
  ~THttpsStandIn() {
    Stop();
    unsetenv("KEST_RELEASE_SERVER_URL");
    unsetenv("KEST_CA_BUNDLE");
  }
  THttpsStandIn(const THttpsStandIn&) = delete;
  THttpsStandIn& operator=(const THttpsStandIn&) = delete;

  void Stop() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
  }
  bool Running() const { return FPort > 0 && FPid > 0; }

  // A file served at the path below the root ("current_release/index" for "current_release/").
  void Serve(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories((FRoot / path).parent_path());
    WriteFileBytes(FRoot / path, bytes);
  }
  void Redirect(const std::string& path, const std::string& location) { Serve(path + ".location", location); }
  void Status(const std::string& path, int status) { Serve(path + ".status", std::to_string(status)); }
  void Delay(const std::string& path, double seconds) { Serve(path + ".delay", std::to_string(seconds)); }

  std::vector<nlohmann::json> Requests() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // The body of a logged request, byte for byte.
  static std::string Body(const nlohmann::json& request) {
    const std::string hex = request["body_hex"].get<std::string>();
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
  }

  std::string Url;

 private:
  std::string LogPath() const { return (FDir / "requests.log").string(); }

  std::filesystem::path FDir, FRoot;
  std::string FCert;
  pid_t FPid = -1;
  int FPort = 0;
};

}  // namespace kest::test
