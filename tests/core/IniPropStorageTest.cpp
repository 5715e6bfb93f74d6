/*
 * Checks that writes between BeginUpdate and EndUpdate stay out of the session file until the
 * batch ends, by reading them through a second storage object of the same name.
 */
#include "core/IniPropStorage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/PrivateFolder.h"

namespace kest {
namespace {

TEST(IniPropStorage, BatchedWritesReachTheFileTogetherAtTheEnd) {
  // A Width left in the file by an earlier run would break the check for the default of -1.
  std::filesystem::remove(GetPrivateFilePath(kSessionIniFile));
  TIniPropStorage store("TBatchTest");
  store.WriteInteger("Before", 1);
  store.BeginUpdate();
  store.WriteInteger("Width", 320);
  store.WriteBool("Box.Checked", true);
  store.WriteString("Edit.Text", "a b");
  const TIniPropStorage reader("TBatchTest");
  EXPECT_EQ(reader.ReadInteger("Width", -1), -1);
  store.EndUpdate();
  EXPECT_EQ(reader.ReadInteger("Before", -1), 1);
  EXPECT_EQ(reader.ReadInteger("Width", -1), 320);
  EXPECT_TRUE(reader.ReadBool("Box.Checked", false));
  EXPECT_EQ(reader.ReadString("Edit.Text", ""), "a b");
  // Past the batch each write goes through at once again.
  store.WriteInteger("Width", 400);
  // The reader was made during the batch and still sees this value, so it does not answer from a
  // copy taken when it was constructed.
  EXPECT_EQ(reader.ReadInteger("Width", -1), 400);
}

}  // namespace
}  // namespace kest
