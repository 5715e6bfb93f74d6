/*
 * Checks the developer and display settings windows against a host object that takes the place of
 * the main window and logs its setter calls as short strings. The developer dialog writes
 * program-wide switches as its controls change, and the tests read those back through global
 * functions; other effects are seen only in the host's log. The fixture resets the switches after
 * each of its tests because they outlive the dialog. Both windows must load their start state
 * without calling a setter, or merely opening them would change the program.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <string>
#include <vector>

#include "analysis/ui/DeveloperSettingsDlg.h"
#include "analysis/ui/DisplaySettingsForm.h"
#include "core/AppFlags.h"
#include "core/VersionInfo.h"
#include "core/ui/QtTestUI.h"
#include "support/Screenshot.h"

namespace kest {
namespace {

// Records what the windows ask of the main window.
class TRecordingHost : public IDeveloperSettingsHost, public IDisplaySettingsHost {
 public:
  // Entries hold name and value in call order; std::to_string turns a bool into 1 or 0, so
  // SetLargeImages(true) logs "large 1".
  std::vector<std::string> Calls;
  void ShowDeveloperItems(bool on) override { Calls.push_back("developer " + std::to_string(on)); }
  void SetTobrelActionEnabled(bool on) override { Calls.push_back("tobrel " + std::to_string(on)); }
  void UpdateIQTreeButton(bool on) override { Calls.push_back("iqtree " + std::to_string(on)); }
  // Only this getter follows its setter. The others return fixed start values whatever has been
  // set, so a form that read them back would not see its own changes.
  bool UseLargeIconSize() const override { return FLarge; }
  bool ScaledIcons() const override { return false; }
  bool StretchIcons() const override { return true; }
  bool ProportionalIcons() const override { return true; }
  int ButtonWidth() const override { return 72; }
  void SetLargeImages(bool flag) override {
    FLarge = flag;
    Calls.push_back("large " + std::to_string(flag));
  }
  void SetScaledImages(bool flag) override { Calls.push_back("scaled " + std::to_string(flag)); }
  void SetStretchedImages(bool flag) override { Calls.push_back("stretched " + std::to_string(flag)); }
  void SetProportionalImages(bool flag) override { Calls.push_back("proportional " + std::to_string(flag)); }
  void SetToolbarButtonWidth(int width) override { Calls.push_back("width " + std::to_string(width)); }

 private:
  bool FLarge = false;
};

using test::ChooseWithKeys;
using test::ClickMark;

class DeveloperSettingsDlgTest : public testing::Test {
 protected:
  // A default TDeveloperSwitches holds the start values, which lets the StartValues test pass in
  // whatever order the tests run.
  void TearDown() override { SetDeveloperSwitches(TDeveloperSwitches{}); }
  TRecordingHost FHost;
};

// Every test here puts the switches back, so the program's switches still hold their start values.
TEST(DeveloperSwitches, StartValues) {
  for (const TDeveloperSwitches& s : {TDeveloperSwitches{}, DeveloperSwitches()}) {
    EXPECT_FALSE(s.Developer);
    EXPECT_FALSE(s.AltDeveloper);
    EXPECT_FALSE(s.DisplayLogs);
    EXPECT_FALSE(s.IQTreeEnabled);
    EXPECT_TRUE(s.UseMeanBcl);
    EXPECT_FALSE(s.Subsampling);
  }
}

TEST_F(DeveloperSettingsDlgTest, ShowingLoadsTheSwitchesAndChangesNothing) {
  // Four switches are moved off their start values, so a dialog that showed only its defaults
  // would fail.
  TDeveloperSwitches set;
  set.Developer = true;
  set.DisplayLogs = true;
  set.UseMeanBcl = false;
  set.Subsampling = true;
  SetDeveloperSwitches(set);
  TDeveloperSettingsDlg dlg(FHost, nullptr);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Developer Settings");
  EXPECT_FALSE(dlg.isModal());
  EXPECT_EQ(dlg.IsDeveloperComboBx()->currentText(), "True");
  EXPECT_EQ(dlg.AltDevModeComboBx()->currentText(), "False");
  EXPECT_EQ(dlg.DisplayLogsComboBx()->currentText(), "True");
  EXPECT_EQ(dlg.IQTreeComboBox()->currentText(), "False");
  EXPECT_FALSE(dlg.UseMeanBclCBox()->isChecked());
  // True is entry 0 in this list, so the index is the reverse of the flag's value and must not be
  // taken for it.
  EXPECT_EQ(dlg.EnableSubsamplingComboBx()->currentIndex(), 0);
  EXPECT_EQ(dlg.EnableSubsamplingComboBx()->currentText(), "True");
  EXPECT_TRUE(FHost.Calls.empty());
  const TDeveloperSwitches now = DeveloperSwitches();
  EXPECT_TRUE(now.Developer && now.DisplayLogs && now.Subsampling && !now.UseMeanBcl);
  EXPECT_FALSE(now.AltDeveloper || now.IQTreeEnabled);
  QStringList groups;
  for (auto* g : dlg.findChildren<QGroupBox*>()) groups << g->title();
  EXPECT_EQ(groups, (QStringList{"General", "Phylogenomic Subsampling Upsampling"}));
  test::SaveScreenshot(&dlg, "developer_settings");
}

TEST_F(DeveloperSettingsDlgTest, EachControlSetsItsSwitch) {
  TDeveloperSettingsDlg dlg(FHost, nullptr);
  dlg.show();
  EXPECT_EQ(dlg.EnableSubsamplingComboBx()->itemText(0), "True");
  ChooseWithKeys(dlg.EnableSubsamplingComboBx(), "True");
  EXPECT_EQ(dlg.EnableSubsamplingComboBx()->currentIndex(), 0);
  EXPECT_TRUE(IsSubsamplingEnabled());
  ChooseWithKeys(dlg.EnableSubsamplingComboBx(), "False");
  EXPECT_FALSE(IsSubsamplingEnabled());
  ChooseWithKeys(dlg.AltDevModeComboBx(), "True");
  EXPECT_TRUE(IsAltDeveloper());
  ChooseWithKeys(dlg.DisplayLogsComboBx(), "True");
  EXPECT_TRUE(DisplayLogs());
  ClickMark(dlg.UseMeanBclCBox());
  EXPECT_FALSE(UseMeanBcl());
  ChooseWithKeys(dlg.IsDeveloperComboBx(), "True");
  EXPECT_TRUE(IsDeveloper());
  ChooseWithKeys(dlg.TobrelComboBx(), "True");
  ChooseWithKeys(dlg.IsDeveloperComboBx(), "False");
  EXPECT_FALSE(IsDeveloper());
  // The log holds just these three: the other controls used above set their switches without
  // telling the host, whereas the effect of the Tobrel list is checked only here.
  EXPECT_EQ(FHost.Calls, (std::vector<std::string>{"developer 1", "tobrel 1", "developer 0"}));
  ClickMark(dlg.KeepOnTopChbox());
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(DeveloperSettingsDlgTest, TheIQTreeButtonFollowsOnlyWhenTheWindowCloses) {
  TDeveloperSettingsDlg dlg(FHost, nullptr);
  dlg.show();
  // The switch changes at once, but the host hears of it only on closing, so trying out both
  // values while the window is open does not touch the button.
  ChooseWithKeys(dlg.IQTreeComboBox(), "True");
  EXPECT_TRUE(IsIQTreeEnabled());
  EXPECT_TRUE(FHost.Calls.empty());
  QTest::mouseClick(dlg.ToolBar1()->widgetForAction(dlg.CloseAction()), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(FHost.Calls, std::vector<std::string>{"iqtree 1"});
  // Shown again, it shows the switch as it stands; closing by the frame counts too.
  dlg.show();
  EXPECT_EQ(dlg.IQTreeComboBox()->currentText(), "True");
  ChooseWithKeys(dlg.IQTreeComboBox(), "False");
  dlg.close();
  // One call for each closing, carrying the value at that moment.
  EXPECT_EQ(FHost.Calls, (std::vector<std::string>{"iqtree 1", "iqtree 0"}));
}

TEST(DisplaySettingsForm, EachClickRunsItsSetterOnce) {
  TRecordingHost host;
  TDisplaySettingsForm form(host, nullptr);
  EXPECT_EQ(form.windowTitle(), QString::fromStdString(VersionCaptionPrefix() + ": Display Settings"));
  form.show();
  EXPECT_TRUE(form.DefaultImagesBtn()->isChecked());
  EXPECT_TRUE(form.StretchedIconsCbox()->isChecked());
  EXPECT_EQ(form.SpinEdit1()->value(), 72);
  EXPECT_TRUE(host.Calls.empty());
  test::SaveScreenshot(&form, "display_settings");

  // This click also unchecks the default button, so two radio buttons change state; the log must
  // still show a single call.
  ClickMark(form.LargeImagesBtn());
  EXPECT_EQ(host.Calls, std::vector<std::string>{"large 1"});
  ClickMark(form.DefaultImagesBtn());
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"large 1", "large 0"}));
  host.Calls.clear();
  ClickMark(form.ScaledIconsCbox());
  ClickMark(form.StretchedIconsCbox());
  ClickMark(form.ProportionalCbox());
  form.SpinEdit1()->setFocus();
  QTest::keyClick(form.SpinEdit1(), Qt::Key_Up);
  // Each flag is the reverse of what the host reported at the start: scaled was off, stretched and
  // proportional were on. The key press takes the width from 72 to 73.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"scaled 1", "stretched 0", "proportional 0", "width 73"}));
  QTest::mouseClick(form.Button1(), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace kest
