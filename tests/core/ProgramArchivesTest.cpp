/*
 * Unpacks the help pages and the web dialog pages into the private folder and checks them against
 * what the program will ask of them. Both tests delete their folder first, let the manager's check
 * call restore it, and then look at the files on disk. Help pages are matched with the topic
 * table, and dialog pages are searched for the element ids listed here. The check call has to
 * succeed before anything else is read, so a failure there ends the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/WebDialogFiles.h"
#include "core/ZipArchive.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::ReadFileBytes;

namespace {
// Replaces each occurrence from left to right. The search resumes after the inserted text, so a
// replacement that contains the searched text is not replaced again. from must not be empty: an
// empty text matches at every position and the loop would not end.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
    s.replace(p, from.size(), to);
  return s;
}
}  // namespace

// The archives the program carries unpack into the private folder and hold what their callers ask for.
TEST(ProgramArchives, HelpArchiveHoldsAPageForEveryTopicAndRestoresADeletedPage) {
  // Pages left by an earlier run would let the check pass without unpacking, so the whole folder
  // goes first.
  fs::remove_all(ExtractFilePath(GetPrivateFilePath(kHelpIndexFile)));
  THelpFilesManager m;
  ASSERT_TRUE(m.CheckHelpFiles()) << m.LastError;
  const std::string folder = ExtractFilePath(m.GetHelpIndexFile());
  // A set, so a topic named by several rows is checked once; the default topic goes in whether or
  // not a row names it.
  std::set<std::string> topics{kDefaultHelpTopic};
  for (const auto& row : HelpTopicTable()) topics.insert(row.Topic);
  // A topic may carry its slash as %2F while the page lies in a real subfolder, so a topic
  // a%2Fb.htm is looked for as a/b.htm.
  for (const std::string& topic : topics)
    EXPECT_TRUE(FileExists(folder + Replaced(topic, "%2F", "/"))) << topic;

  const std::string page = folder + "Open_Data.htm";
  const std::string original = ReadFileBytes(page);
  // Only one page is missing now, so the second check has to notice a single gap and not just an
  // absent folder or index.
  fs::remove(page);
  ASSERT_TRUE(m.CheckHelpFiles());
  EXPECT_EQ(ReadFileBytes(page), original);
}

TEST(ProgramArchives, OptionPagesOfferTheElementsTheirReadersLookUp) {
  fs::remove_all(GetPrivateFilePath(kWebDialogsFolder));
  TWebDialogFilesManager m;
  ASSERT_TRUE(m.CheckWebDialogFiles()) << m.LastError;
  // Each key is a page's file name and each value holds the ids that must occur in it. Ids are
  // compared as exact text, so renaming an element in a page means changing its entry here and the
  // code that looks it up together. Not all ids of a page share its prefix, such as accordion or
  // node_id, so they are written out in full.
  const std::map<std::string, std::vector<std::string>> ids = {
      {"tree_options_tree.html",
       {"tree_options_rect_taxon_separation", "tree_options_rect_width",
        "tree_options_tree_taxon_name_circle", "tree_options_circle_start_angle",
        "tree_options_circle_radius", "tree_options_circle_center_hole", "tree_options_tree_taxon_name_rad",
        "tree_options_rad_branch_length", "tree_options_rad_start_angle", "accordion"}},
      {"tree_options_branch.html",
       {"tree_options_branch_lines",
        "tree_options_branch_display_stats",
        "tree_options_branch_stat_placement",
        "tree_options_branch_horizontal",
        "tree_options_branch_vertical",
        "tree_options_branch_hide_lower",
        "tree_options_branch_hide_values",
        "tree_options_branch_display_branch",
        "tree_options_branch_branch_placement",
        "tree_options_branch_precision",
        "tree_options_branch_hide_shorter",
        "tree_options_hide_shorter",
        "tree_options_branch_display_divergence",
        "tree_options_branch_time_placement",
        "tree_options_branch_divergence_precision",
        "tree_options_branch_distance_horizontal",
        "tree_options_branch_distance_vertical",
        "tree_options_branch_statistics_font",
        "tree_options_branch_length_font",
        "tree_options_branch_divergence_font"}},
      {"tree_options_labels.html",
       {"tree_options_labels_display_taxon_names", "tree_options_labels_display_taxon_markers",
        "tree_options_branch_labels_font", "taxon_markers_list", "tree_options_branch_labels_color"}},
      {"tree_options_scale.html",
       {"tree_options_scale_lines", "tree_options_scale_distance_scale",
        "tree_options_scale_name_caption_distance_scale", "tree_options_distance_scale_length",
        "tree_options_distance_tick_interval", "tree_options_scale_time_scale",
        "tree_options_scale_name_caption_time_scale", "tree_options_scale_major_tick",
        "tree_options_scale_minor_tick", "tree_options_scale_node_height_err", "tree_options_scale_font"}},
      {"subtree_drawing_options.html",
       {"subtree_options_display_font",
        "subtree_options_caption_font",
        "subtree_options_name_caption",
        "subtree_options_node_shape",
        "subtree_color",
        "subtree_options_apply_to_taxon_markers",
        "subtree_options_branch_lines",
        "subtree_color2",
        "subtree_options_branch_width",
        "subtree_options_branch_style",
        "subtree_options_display_caption",
        "subtree_options_align_vertically",
        "subtree_options_display_bracket",
        "subtree_options_bracket_style",
        "subtree_color3",
        "subtree_options_display_line_width",
        "subtree_options_display_taxon_name",
        "subtree_options_display_node",
        "subtree_options_display_taxon_marker",
        "subtree_options_compress",
        "subtree_drawing_options_vertical_unit",
        "subtree_options_fill_pattern",
        "subtree_options_display_image",
        "subtree_options_image_options",
        "subtree_options_overwrite",
        "subtree_options_image_path",
        "subtree_options_clear_image_button",
        "subtree_options_export_image_button",
        "subtree_color4",
        "group_name",
        "node_id",
        "subtree_options_defaults"}},
      {"seqdata_export.html",
       {"seqdata_export_title", "seqdata_export_description", "seqdata_export_format", "sites_per_line",
        "is_interleaved", "seqdata_export_site_numbers", "first_position", "second_position",
        "third_position", "noncoding_positions", "seqdata_export_gap_treatment",
        "seqdata_export_included_sites", "full_codons"}},
      {"seqname_option.html",
       {"seqname_first", "seqname_second", "seqname_third", "seqname_fourth", "seqname_use_initial",
        "seqname_full_info", "seqname_seq_label", "full_name", "abbreviated_name", "subspecies", "strain",
        "host", "senotype", "gene", "allele", "uids"}},
      {"select_cds_to_import.html", {"import_only_cds", "import_all_data", "cds_fieldset"}},
      {"js_message_dialog.html", {"js_message"}},
  };
  // Page names are appended without a separator, so the folder constant has to end in one.
  const std::string folder = GetPrivateFilePath(kWebDialogsFolder);
  for (const auto& [page, elements] : ids) {
    // The page is searched as plain bytes and not parsed as HTML, so an id in single quotes or
    // with blanks around the equals sign would count as missing.
    const std::string text = ReadFileBytes(folder + page);
    // The placeholder must fill a line of its own between plain newlines; an indent or a carriage
    // return on that line would make the search fail.
    EXPECT_NE(text.find("\n//KEST_JS_TEMPLATE_PLACEHOLDER\n"), std::string::npos) << page;
    // This id is required of all listed pages, which is why the lists above leave it out.
    EXPECT_NE(text.find("id=\"is_validated\""), std::string::npos) << page;
    // The quotes are part of the searched text, so a longer id cannot pass for a shorter one:
    // id="subtree_color2" does not satisfy subtree_color.
    for (const std::string& id : elements)
      EXPECT_NE(text.find("id=\"" + id + "\""), std::string::npos) << page << " lacks " << id;
  }
  // The script and the style sheet are checked for presence only, in the same folder as the pages.
  for (const char* shared : {"kest_dialogs.js", "kest_dialogs.css"}) EXPECT_TRUE(FileExists(folder + shared));
}

}  // namespace kest
