// The rows of every operation's layout over each kind of data, compared with golden row lists.
#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "LayoutTestSupport.h"

namespace kest {
namespace {

using test::TLayoutData;

// Each golden file holds one mode over one kind of data: operation name -> rows, for every operation.
std::string LayoutsText(const test::TLayoutMachine& machine) {
  // Joined by hand so the operations stay in code order and each row keeps the text RowLines gives
  // it. The separator goes before each operation except the first, and the last row of a list gets
  // a line break without a comma, which keeps the text valid JSON.
  std::string text = "{\n";
  bool firstOp = true;
  for (int code = 0; code < DistTreeDlgOptionCount; ++code) {
    const auto op = static_cast<TDistTreeDlgOption>(code);
    TAnalysisPrefModel model;
    machine.Prepare(model, op);
    model.BuildOptionRows();
    text += std::string(firstOp ? "" : ",\n") + "\"" + DistTreeDlgOptionName(op) + "\": [\n";
    firstOp = false;
    const std::vector<std::string> rows = test::RowLines(model);
    for (size_t i = 0; i < rows.size(); ++i) text += rows[i] + (i + 1 < rows.size() ? ",\n" : "\n");
    text += "]";
  }
  return text + "\n}\n";
}

// One mode gives four golden files, one for each kind of data, such as plain_ plus the data name.
void CheckMode(const char* mode) {
  for (TLayoutData data : {test::ldNucleotide, test::ldCoding, test::ldProtein, test::ldDistance}) {
    test::TLayoutMachine machine(16, data);
    // These switches outlive a test, so all three are set from the mode each time. "plain" matches
    // none of them and turns them all off, whatever an earlier test left on.
    SetIsDeveloper(std::string(mode) == "developer");
    SetIsSubsamplingEnabled(std::string(mode) == "subsampling");
    SetIsPrototyperMode(std::string(mode) == "prototype");
    test::ExpectMatchesGolden(LayoutsText(machine), std::string("analysis/layouts/") + mode + "_" +
                                                        test::LayoutDataName(data) + ".json");
  }
}

TEST(OptionLayoutGolden, Plain) {
  CheckMode("plain");
}
TEST(OptionLayoutGolden, DeveloperMode) {
  CheckMode("developer");
}
TEST(OptionLayoutGolden, SubsamplingSwitch) {
  CheckMode("subsampling");
}
TEST(OptionLayoutGolden, PrototypeMode) {
  CheckMode("prototype");
}

TEST(OptionLayoutGolden, UnhandledOperationGetsOnlyTheHeader) {
  test::TLayoutMachine machine;
  for (TDistTreeDlgOption op : {dtdoAlign, dtdoPhyloQ, dtdoLbsGamma}) {
    TAnalysisPrefModel model;
    machine.Prepare(model, op);
    model.BuildOptionRows();
    // The whole list is compared, so a second row under the header fails the test too.
    EXPECT_EQ(test::RowLines(model),
              std::vector<std::string>{R"(["Analysis","====================",true,true,0,""])"})
        << DistTreeDlgOptionName(op);
  }
}

}  // namespace
}  // namespace kest
