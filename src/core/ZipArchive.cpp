#include "core/ZipArchive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

zip_t* Z(void* p) {
  return static_cast<zip_t*>(p);
}

bool IsInside(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of the folder
    if (p == path.end() || *f != *p) return false;
  }
  return true;
}

}  // namespace

bool IsSafeZipEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  for (unsigned char c : name)
    if (c == '\\' || c < 32 || c == 127) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

TZipReader::~TZipReader() {
  Close();
}

void TZipReader::Close() {
  if (FArchive) zip_discard(Z(FArchive));
  FArchive = nullptr;
  FNames.clear();
}

void TZipReader::Open(const std::string& archivePath) {
  Close();
  int err = 0;
  zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY, &err);
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string msg = "Unable to open zip archive " + archivePath + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw EKestError(msg);
  }
  FArchive = z;
  FPath = archivePath;
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    std::string name = raw ? raw : "";
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    bool link =
        zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
    if (!IsSafeZipEntryName(name) || link) {
      Close();
      throw EKestError("The zip archive " + archivePath +
                       " holds an entry that may not be unpacked: " + name);
    }
    FNames.push_back(name);
  }
}

namespace {

// A hidden folder inside the target that the entries are unpacked into before they are moved into place;
// removed with what is left in it. One that a killed extraction left is removed by the next.
class TStagingFolder {
 public:
  explicit TStagingFolder(const fs::path& root) {
    const fs::path name = root / "unpack";
    std::error_code ec;
    for (const fs::path& stale : StaleSaveTemporaries(name)) fs::remove_all(stale, ec);
    std::string pattern = (root / (".unpack.part-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw EKestError("Unable to create a folder in " + root.string());
    Path = pattern;
  }
  ~TStagingFolder() {
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;
  fs::path Path;
};

}  // namespace

void TZipReader::Extract(const std::string& folder, const std::vector<std::string>& names) {
  if (!FArchive) throw EKestError("No zip archive is open");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
  if (ec || !fs::is_directory(root)) throw EKestError("Unable to create folder " + folder);
  const std::string tooLarge = "The zip archive " + FPath + " unpacks to more than its allowed size";
  const std::unordered_set<std::string> wanted(names.begin(), names.end());
  // Everything is checked before anything is written: the places (a link already in the folder may not
  // lead outside it) and the sizes the archive declares.
  std::vector<std::size_t> chosen;
  uint64_t declared = 0;
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    const std::string& name = FNames[i];
    if (!wanted.empty() && !wanted.count(name)) continue;
    const fs::path target = (root / name).lexically_normal();
    const fs::path dir = name.back() == '/' ? target : target.parent_path();
    const fs::path realDir = fs::weakly_canonical(dir, ec);
    if (ec || !IsInside(root, target) || !IsInside(root, realDir))
      throw EKestError("Unable to unpack " + name + " from " + FPath + " into " + folder);
    zip_stat_t st;
    if (zip_stat_index(Z(FArchive), i, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) declared += st.size;
    if (declared > MaxExtractedBytes) throw EKestError(tooLarge);
    chosen.push_back(i);
  }
  // The entries are unpacked beside each other first, counted as they inflate (a declared size may lie),
  // and moved into place only when all are whole: a refused archive leaves nothing behind, and an entry
  // replaces a link in the folder rather than the file the link names.
  TStagingFolder staging(root);
  uint64_t written = 0;
  for (const std::size_t i : chosen) {
    const std::string& name = FNames[i];
    if (name.back() == '/') continue;
    zip_file_t* f = zip_fopen_index(Z(FArchive), i, 0);
    if (!f) throw EKestError("Unable to read " + name + " from " + FPath);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> guard(f, &zip_fclose);
    char buffer[65536];
    WriteFileAtomically((staging.Path / std::to_string(i)).string(), [&](std::string_view& piece) {
      const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
      if (got < 0) throw EKestError("Unable to read " + name + " from " + FPath);
      written += static_cast<uint64_t>(got);
      if (written > MaxExtractedBytes) throw EKestError(tooLarge);
      piece = std::string_view(buffer, static_cast<std::size_t>(got));
      return got > 0;
    });
  }
  for (const std::size_t i : chosen) {
    const std::string& name = FNames[i];
    const fs::path target = (root / name).lexically_normal();
    const bool isFolder = name.back() == '/';
    fs::create_directories(isFolder ? target : target.parent_path(), ec);
    if (isFolder) continue;
    fs::rename(staging.Path / std::to_string(i), target, ec);
    if (ec)
      throw EKestError("Unable to unpack " + name + " from " + FPath + " into " + folder + ": " +
                       ec.message());
  }
}

}  // namespace kest
