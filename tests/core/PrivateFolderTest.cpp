/*
 * Exercises how embedded resources become files in per-user folders: building the path, extracting
 * on request, refusing bad names and falling back when the usual folders cannot be made. Expected
 * contents come from the resource registry through ResourceBytes, so file bytes are mostly
 * compared with embedded bytes. The tests share the program folder, so a file left by one call is
 * seen by the next and the order of writing, deleting and requesting matters. Tests that redirect
 * the folders do it through environment variables, which ScopedEnv puts back when it goes out of
 * scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "core/EmbeddedResources.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramResources.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const std::string& value) {
    Remember(name);
    setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name) {
    Remember(name);
    unsetenv(name);
  }
  // Runs also when an ASSERT leaves the test early, so later tests in the same process see the old
  // environment.
  ~ScopedEnv() {
    for (auto& [name, value] : FOld)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }

 private:
  // Saves a value only on the first change of a name. The fallback test sets XDG_RUNTIME_DIR and
  // later unsets it; without the early return the second call would save the test's own value as
  // the old one. An absent variable is kept as nullopt, so it is removed again and not left behind
  // as an empty one.
  void Remember(const char* name) {
    if (FOld.count(name)) return;
    const char* v = std::getenv(name);
    FOld[name] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> FOld;
};

// A failed lookup yields a marker text, so a comparison with file contents fails readably instead
// of following a null pointer.
std::string ResourceBytes(const std::string& name, const std::string& type) {
  const TProgramResource* r = FindProgramResource(name, type);
  return r ? std::string(r->Bytes) : std::string("<missing resource>");
}

}  // namespace

TEST(PrivateFolder, ProgramFileIsAByteCopyOfItsResourceAndIsExtractedAgainAfterDeletion) {
  const std::string path = GetPrivateFile("Private\\Ini\\Settings.ini", true);
  EXPECT_EQ(path, ProgramConfigFolder() + "Private/Ini/Settings.ini");
  // The three parent steps drop Settings.ini, Ini and Private, which leaves the program folder
  // itself.
  EXPECT_EQ(fs::path(path).parent_path().parent_path().parent_path().filename(), "Kest12_12261022-x86_64");
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(ReadFileBytes(path), ResourceBytes("Settings", "INI"));

  // Different content is planted so that a second extraction would show as the resource bytes
  // coming back.
  WriteFileBytes(path, "[settings]\r\nchanged=1\r\n");
  EXPECT_EQ(GetPrivateFile("Private/Ini/Settings.ini", true), path);
  EXPECT_EQ(ReadFileBytes(path), "[settings]\r\nchanged=1\r\n") << "an existing file is never overwritten";

  fs::remove(path);
  EXPECT_EQ(GetPrivateFile("private/Ini/Settings.ini", true), path) << "private and Private are one folder";
  EXPECT_EQ(ReadFileBytes(path), ResourceBytes("Settings", "INI"));
}

TEST(PrivateFolder, UnregisteredResourceRaisesTheMissingResourceMessageOnlyWhenExtracting) {
  const std::string rel = "Private/Ini/NoSuchResourceHere.ini";
  try {
    GetPrivateFile(rel, true);
    FAIL() << "expected an error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "A needed application resource is missing (Private/Ini/NoSuchResourceHere.ini)");
  }
  // With the flag cleared the path is returned and its parent folder is made, but no file is
  // written and the unregistered name raises nothing.
  const std::string path = GetPrivateFile(rel, false);
  EXPECT_EQ(path, ProgramConfigFolder() + rel);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));

  // The type must match too: nuc exists as KST only.
  EXPECT_THROW(GetPrivateFile("Private/prototyper/nuc.fas", true), EKestError);
}

TEST(PrivateFolder, NameEndingInASeparatorGivesTheFolderWithoutCreatingIt) {
  const std::string folder = GetPrivateFile("Private\\IQTREE_NotMadeYet\\", true);
  EXPECT_EQ(folder, ProgramConfigFolder() + "Private/IQTREE_NotMadeYet/");
  EXPECT_FALSE(fs::exists(folder));
}

TEST(PrivateFolder, NamesThatCouldLeaveTheProgramFolderAreRefused) {
  // Covers a parent step at the start, one after a folder, a rooted path and a path with a drive
  // letter.
  for (const char* bad : {"../outside.ini", "Private/../../outside.ini", "/etc/passwd", "C:\\x.ini", ""})
    EXPECT_THROW(GetPrivateFilePath(bad), EKestError) << bad;
}

// The name is the base name up to its first dot and the type is the upper-cased text after its
// last dot, so a.b.ini gives a and INI, and the middle part is ignored.
TEST(PrivateFolder, ResourceNameAndTypeOfAFileName) {
  struct Case {
    const char* rel;
    const char* name;
    const char* type;
  } cases[] = {
      {"Private\\json\\muscle_dna.json", "muscle_dna", "JSON"},
      {"Private/Ini/a.b.ini", "a", "INI"},
      {"Private/x/README", "README", ""},
      {"Private/Examples/Ferravel/Pg212_Chap_11_Exp_01_Data.GZF", "Pg212_Chap_11_Exp_01_Data", "GZF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResourceNameOf(c.rel), c.name) << c.rel;
    EXPECT_EQ(ResourceTypeOf(c.rel), c.type) << c.rel;
  }
}

TEST(PrivateFolder, FileWithSeveralDotsIsServedByTheNameBeforeItsFirstDot) {
  // The target is an explicit path, so only the first argument picks the resource:
  // KCodetables.copy.ini resolves to KCodetables of type INI.
  const fs::path target = MakeTempDir("dots") / "KCodetables.copy.ini";
  ExtractResourceToFile("Private/Ini/KCodetables.copy.ini", target.string(), true);
  EXPECT_EQ(ReadFileBytes(target), ResourceBytes("KCodetables", "INI"));
  const fs::path untouched = MakeTempDir("dots") / "never.ini";
  ExtractResourceToFile("Private/Ini/NoSuch.ini", untouched.string(), false);
  EXPECT_FALSE(fs::exists(untouched)) << "with the flag cleared nothing happens";
}

TEST(PrivateFolder, RegistryFindsByNameIgnoringCaseAndTypeInUpperCase) {
  const TProgramResource* r = FindProgramResource("kcodetables", "ini");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "KCodetables");
  EXPECT_EQ(r->Type, "INI");
  // The name is registered as INI, so the same name with another type must find nothing.
  EXPECT_EQ(FindProgramResource("KCodetables", "TXT"), nullptr);
  EXPECT_EQ(ResourceBytes("KestDataCollectPrefs", "TXT"), "not specified\r\n");
}

// Lookups go by name and type alone, so two files of one name and type would shadow each other.
TEST(PrivateFolder, NoTwoEmbeddedFilesShareNameAndType) {
  // Maps each upper-cased name and type to the path that claimed it first, so a clash can report
  // both files.
  std::map<std::string, std::string> seen;
  for (std::size_t i = 0; i < ProgramResourceCount(); ++i) {
    const TProgramResource& r = ProgramResourceAt(i);
    std::string key;
    // The cast to unsigned char keeps toupper defined for bytes above 127, which a signed char
    // would pass as negative numbers.
    for (char c : r.Name + "." + r.Type)
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // emplace leaves an existing entry alone and points to it, so on a clash it->second is the
    // earlier path.
    auto [it, fresh] = seen.emplace(key, r.Path);
    EXPECT_TRUE(fresh) << r.Path << " and " << it->second << " are both served as " << key;
  }
}

TEST(PrivateFolder, GlobalFolderIsBelowTheDataHome) {
  const std::string dir = GetPrivateDir();
  // XDG_DATA_HOME has to be set for the whole test process, because a std::string cannot be built
  // from a null pointer.
  EXPECT_EQ(dir, std::string(std::getenv("XDG_DATA_HOME")) + "/Kest_Global/");
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST(PrivateFolder, UnwritableUserFoldersFallBackToAPrivatePerUserFolder) {
  const fs::path root = MakeTempDir("fallback");
  // A regular file stands where a parent folder is needed, so making blocker/config fails even for
  // root, whom permission bits would not stop.
  WriteFileBytes(root / "blocker", "a file where a folder should be");
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (root / "blocker" / "config").string());
  env.Set("XDG_DATA_HOME", (root / "blocker" / "data").string());
  env.Set("XDG_RUNTIME_DIR", runtime.string());

  const std::string file = GetPrivateFile("Private/Ini/Settings.ini", true);
  EXPECT_EQ(file, (runtime / "kest" / "Private/Ini/Settings.ini").string());
  EXPECT_EQ(ReadFileBytes(file), ResourceBytes("Settings", "INI"));
  EXPECT_EQ(GetPrivateDir(), (runtime / "kest").string() + "/");
  struct stat st {};
  ASSERT_EQ(stat((runtime / "kest").c_str(), &st), 0);
  // The mask keeps the nine permission bits and drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Without a runtime folder the fallback lies in the temporary folder, still 0700 and named by user.
  env.Unset("XDG_RUNTIME_DIR");
  // For user id 1000 the expected path becomes kest-1000/Private/temp/x.txt below this root.
  env.Set("TMPDIR", root.string());
  const std::string tmpFile = GetPrivateFilePath("Private/temp/x.txt");
  EXPECT_EQ(tmpFile, (root / ("kest-" + std::to_string(getuid())) / "Private/temp/x.txt").string());
}

TEST(PrivateFolder, FallbackFolderThatOthersMayEnterIsRefused) {
  const fs::path root = MakeTempDir("fallback-open");
  WriteFileBytes(root / "blocker", "x");
  const fs::path shared = root / ("kest-" + std::to_string(getuid()));
  // The fallback folder is made beforehand and opened to everyone, so the code meets a folder it
  // did not create and has to turn it down.
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all, fs::perm_options::replace);
  ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (root / "blocker" / "config").string());
  env.Set("XDG_DATA_HOME", (root / "blocker" / "data").string());
  env.Unset("XDG_RUNTIME_DIR");
  env.Set("TMPDIR", root.string());
  // The folder lookups report the refusal in their return value, while GetPrivateFile throws.
  EXPECT_EQ(PerUserFallbackFolder(), "");
  EXPECT_EQ(GetPrivateDir(), "");
  try {
    GetPrivateFile("Private/Ini/Settings.ini", true);
    FAIL() << "expected an error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(
        e.what(),
        "Unable to extract necessary file Private/Ini/Settings.ini from RES file, creation of %appdata% "
        "folders, and temp folders failed");
  }
  EXPECT_FALSE(fs::exists(shared / "Private"));
}

TEST(PrivateFolder, TemporaryFolderBelongsToThisProcessAlone) {
  const std::string dir = GetTempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // rfind with position 0 can match only at the start, which makes this a prefix test; what
  // follows run- is left open.
  EXPECT_EQ(dir.rfind(ProgramConfigFolder() + "Private/temp/run-", 0), 0u) << dir;
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Repeated calls must name the same folder, or files written earlier through it would be lost to
  // later callers.
  EXPECT_EQ(GetTempDirectory(), dir);
}

}  // namespace kest
