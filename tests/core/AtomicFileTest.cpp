/*
 * Checks two ways of saving a file on real files in temporary folders: whether a save succeeds,
 * fails or is refused, the target holds either its whole old bytes or its whole new ones, and
 * nothing of the save stays beside it. A test prepares a folder, saves through WriteFileAtomically
 * (bytes in hand) or SaveReplacing (a callback fills the temporary path it is given), then
 * compares content, mode or the folder's complete list of names. The tests on links, odd paths and
 * read-only files loop over kSaves, which holds both ways to the same rules.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Follows links, so a link and the file it names read alike. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted because directory_iterator has no fixed order and the tests compare whole lists. The
// order is by byte, so names starting with "." come before "data.kst" in the expected lists.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended and been reaped.
pid_t EndedProcess() {
  // The child leaves through _exit, so it runs none of the test program's exit handlers and
  // flushes none of its copied buffers. Without waitpid it would stay a zombie, whose id still
  // counts as an existing process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(AtomicFile, KilledSavesLeaveNothingBehindTheNextSave) {
  const fs::path dir = test::MakeTempDir("atomic");
  const fs::path target = dir / "data.kst";
  const std::string dead = ".data.kst.part-" + std::to_string(EndedProcess()) + "-AbC123";
  // The number in the name is the writer's process id. The test program's parent plays another
  // writer that is still at work.
  const std::string alive = ".data.kst.part-" + std::to_string(getppid()) + "-XyZ789";
  const std::string other = ".other.kst.part-" + std::to_string(EndedProcess()) + "-QqQqQq";
  for (const std::string& name : {dead, dead + "-content.xml", alive, other})
    std::ofstream(dir / name) << "half";
  // Two of the four files: the ended writer's temporary and its sidecar, whose name is the
  // temporary's plus a suffix.
  ASSERT_EQ(StaleSaveTemporaries(target).size(), 2u);

  WriteFileAtomically(target.string(), "whole");
  EXPECT_EQ(ReadAll(target), "whole");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{alive, other, "data.kst"}))
      << "a running writer's temporary and other files' temporaries stay";

  // The callback receives the temporary's path, not the target's, and may put more files beside it
  // under that name plus a suffix.
  SaveReplacing(target, [](const fs::path& tmp) {
    std::ofstream(tmp) << "again";
    std::ofstream(tmp.string() + "-content.xml") << "sidecar";
  });
  EXPECT_EQ(ReadAll(target), "again");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{alive, other, "data.kst"}))
      << "the writer's sidecar goes too";
}

TEST(AtomicFile, FailedSavesKeepTheOldFileAndNoTemporary) {
  const fs::path dir = test::MakeTempDir("atomic");
  const fs::path target = dir / "out.xlsx";
  WriteFileAtomically(target.string(), "old");
  // The callback throws when both the temporary and its sidecar already hold bytes, so the save
  // must pass the error on, remove both and leave the target alone.
  EXPECT_THROW(SaveReplacing(target,
                             [](const fs::path& tmp) {
                               std::ofstream(tmp) << "half";
                               std::ofstream(tmp.string() + "-content.xml") << "half";
                               throw EKestError("disk full");
                             }),
               EKestError);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.xlsx"});
  // A missing parent folder is not created; the save raises instead.
  EXPECT_THROW(WriteFileAtomically((dir / "missing" / "x.txt").string(), "x"), EKestError);
  // Mode 0640 is set before the save because the new bytes arrive in another file, which would
  // bring its own mode if the old one were not carried over.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteFileAtomically(target.string(), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "a replaced file keeps its permissions";
}

// Both ways of saving, each given the path the user chose and the bytes.
const std::vector<std::pair<const char*, std::function<void(const fs::path&, const std::string&)>>> kSaves = {
    {"WriteFileAtomically",
     [](const fs::path& p, const std::string& b) { WriteFileAtomically(p.string(), b); }},
    {"SaveReplacing", [](const fs::path& p, const std::string& b) {
       SaveReplacing(p, [&](const fs::path& tmp) { std::ofstream(tmp, std::ios::binary) << b; });
     }}};

TEST(AtomicFile, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  for (const auto& [how, save] : kSaves) {
    SCOPED_TRACE(how);
    const fs::path dir = test::MakeTempDir("atomic");
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "work");
    const fs::path file = dir / "data" / "real.fas";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative link to a relative link: each is read from its own folder.
    fs::create_symlink("../data/real.fas", dir / "work" / "middle.fas");
    fs::create_symlink("middle.fas", dir / "work" / "shown.fas");
    // shown.fas leads to middle.fas, which leads to data/real.fas, so the bytes must land there. A
    // rename onto the path as given would put a regular file in place of the link and leave
    // real.fas old.
    save(dir / "work" / "shown.fas", "new bytes");
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "shown.fas"));
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "middle.fas"));
    EXPECT_EQ(ReadAll(dir / "work" / "shown.fas"), "new bytes");
    EXPECT_EQ(ReadAll(file), "new bytes");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Both folders are listed, as a temporary could be left beside the file or beside the links.
    EXPECT_EQ(Names(dir / "data"), std::vector<std::string>{"real.fas"});
    EXPECT_EQ(Names(dir / "work"), (std::vector<std::string>{"middle.fas", "shown.fas"}));
    // A link whose file is still to be made makes it.
    fs::create_symlink("../data/later.fas", dir / "work" / "later.fas");
    save(dir / "work" / "later.fas", "first");
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "later.fas"));
    EXPECT_EQ(ReadAll(dir / "data" / "later.fas"), "first");
  }
}

TEST(AtomicFile, APathThatIsNoRegularFileIsRefusedByName) {
  for (const auto& [how, save] : kSaves) {
    SCOPED_TRACE(how);
    const fs::path dir = test::MakeTempDir("atomic");
    const fs::path fifo = dir / "pipe.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.txt");
    fs::create_symlink("pipe.txt", dir / "to pipe.txt");
    for (const fs::path& p : {fifo, dir / "folder.txt", dir / "to pipe.txt"}) {
      try {
        // Opening a pipe for writing waits for a reader and a rename would replace the pipe, so
        // the refusal has to come before either.
        save(p, "x");
        ADD_FAILURE() << p << " was written";
      } catch (const EKestError& e) {
        // The message must hold the path as the caller gave it: for the link that is "to
        // pipe.txt", not the pipe behind it.
        EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
      }
    }
    // symlink_status looks at the entry itself, so a regular file put in the pipe's place would
    // show here.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_directory(dir / "folder.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "to pipe.txt"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder.txt", "pipe.txt", "to pipe.txt"}));
  }
}

// The rename would replace a file whatever its mode: one the user made read-only keeps its bytes and mode.
// The mode decides, so that this holds when the tests run as root too.
TEST(AtomicFile, AReadOnlyFileIsRefusedByNameAndKept) {
  for (const auto& [how, save] : kSaves) {
    SCOPED_TRACE(how);
    const fs::path dir = test::MakeTempDir("atomic");
    const fs::path file = dir / "kept.kst";
    std::ofstream(file) << "protected";
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    fs::create_symlink("kept.kst", dir / "link.kst");
    for (const fs::path& p : {file, dir / "link.kst"}) {
      try {
        save(p, "replaced");
        ADD_FAILURE() << p << " was written";
      } catch (const EKestError& e) {
        // Through the link the text names link.kst, although the mode that forbids the write is
        // that of kept.kst.
        EXPECT_EQ(std::string(e.what()), "Unable to write file \"" + p.string() + "\": it is read-only");
      }
    }
    EXPECT_EQ(ReadAll(file), "protected");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, readOnly);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept.kst", "link.kst"}));
    // Any write bit makes it writable again.
    fs::permissions(file, readOnly | fs::perms::owner_write);
    // 0444 with the owner's write bit is 0644, and the same path that was refused above is now
    // replaced.
    save(file, "replaced");
    EXPECT_EQ(ReadAll(file), "replaced");
  }
}

}  // namespace
}  // namespace kest
