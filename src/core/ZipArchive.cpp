#include "core/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <filesystem>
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

void TZipReader::Extract(const std::string& folder, const std::vector<std::string>& names) {
  if (!FArchive) throw EKestError("No zip archive is open");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
  if (ec || !fs::is_directory(root)) throw EKestError("Unable to create folder " + folder);
  std::unordered_set<std::string> wanted(names.begin(), names.end());
  uint64_t written = 0;
  for (std::size_t i = 0; i < FNames.size(); ++i) {
    const std::string& name = FNames[i];
    if (!wanted.empty() && !wanted.count(name)) continue;
    const fs::path target = (root / name).lexically_normal();
    const bool isFolder = name.back() == '/';
    const fs::path dir = isFolder ? target : target.parent_path();
    fs::create_directories(dir, ec);
    const fs::path realDir = fs::weakly_canonical(dir, ec);
    if (ec || !IsInside(root, target) || !IsInside(root, realDir))
      throw EKestError("Unable to unpack " + name + " from " + FPath + " into " + folder);
    if (isFolder) continue;
    zip_file_t* f = zip_fopen_index(Z(FArchive), i, 0);
    if (!f) throw EKestError("Unable to read " + name + " from " + FPath);
    std::string bytes;
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(f, buffer, sizeof buffer)) > 0) {
      written += static_cast<uint64_t>(got);
      if (written > MaxExtractedBytes) {
        zip_fclose(f);
        throw EKestError("The zip archive " + FPath + " unpacks to more than its allowed size");
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    zip_fclose(f);
    if (got < 0) throw EKestError("Unable to read " + name + " from " + FPath);
    WriteFileAtomically((realDir / target.filename()).string(), bytes);
  }
}

}  // namespace kest
