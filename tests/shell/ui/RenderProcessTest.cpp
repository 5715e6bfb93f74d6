// The page-reading protocol against real pages in Qt WebEngine (the program's option pages and small pages
// made here for the requests that no page of the program sends), and the reply handling on synthetic results.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <set>
#include <sstream>

#include "WebTestSupport.h"
#include "core/KestErrors.h"
#include "core/SafeText.h"
#include "shell/ui/web/KestRenderProcess.h"

namespace kest {
namespace {

using test::Ask;
using test::LoadFile;
using test::LoadHtml;
using test::RunInPage;
using test::SharedTestPage;

// One reply layout: the request, the program's page that sends it (empty: a page is made from the ids), and
// the elements in index order as kind:id ("-" an index left empty; L the taxon-marker list, R its rows as
// JSON).
struct TLayoutCase {
  const char* Request;
  const char* Page;
  const char* Elements;
};

const TLayoutCase kLayouts[] = {
    {"visitdomproc-treeoptions", "tree_options_tree.html",
     "V:tree_options_rect_taxon_separation V:tree_options_rect_width C:tree_options_tree_taxon_name_circle "
     "V:tree_options_circle_start_angle V:tree_options_circle_radius V:tree_options_circle_center_hole "
     "C:tree_options_tree_taxon_name_rad V:tree_options_rad_branch_length V:tree_options_rad_start_angle"},
    {"visitdomproc-treebranchoptions", "tree_options_branch.html",
     "V:tree_options_branch_lines C:tree_options_branch_display_stats V:tree_options_branch_stat_placement "
     "V:tree_options_branch_horizontal V:tree_options_branch_vertical C:tree_options_branch_hide_lower "
     "V:tree_options_branch_hide_values C:tree_options_branch_display_branch "
     "V:tree_options_branch_branch_placement V:tree_options_branch_precision "
     "C:tree_options_branch_hide_shorter "
     "V:tree_options_hide_shorter C:tree_options_branch_display_divergence "
     "V:tree_options_branch_time_placement "
     "V:tree_options_branch_divergence_precision V:tree_options_branch_distance_horizontal "
     "V:tree_options_branch_distance_vertical A:tree_options_branch_statistics_font "
     "A:tree_options_branch_length_font A:tree_options_branch_divergence_font"},
    {"visitdomproc-treelabeloptions", "tree_options_labels.html",
     "C:tree_options_labels_display_taxon_names C:tree_options_labels_display_taxon_markers - "
     "A:tree_options_branch_labels_font L:taxon_markers_list A:tree_options_branch_labels_color "
     "R:taxon_markers_list"},
    {"visitdomproc-treescaleoptions", "tree_options_scale.html",
     "V:tree_options_scale_lines C:tree_options_scale_distance_scale "
     "V:tree_options_scale_name_caption_distance_scale V:tree_options_distance_scale_length "
     "V:tree_options_distance_tick_interval C:tree_options_scale_time_scale "
     "V:tree_options_scale_name_caption_time_scale V:tree_options_scale_major_tick "
     "V:tree_options_scale_minor_tick "
     "C:tree_options_scale_node_height_err A:tree_options_scale_font"},
    {"visitdomproc-subtreedrawingoptions", "subtree_drawing_options.html",
     "A:subtree_options_display_font A:subtree_options_caption_font V:subtree_options_name_caption "
     "V:subtree_options_node_shape A:subtree_color C:subtree_options_apply_to_taxon_markers "
     "V:subtree_options_branch_lines A:subtree_color2 V:subtree_options_branch_width "
     "V:subtree_options_branch_style "
     "C:subtree_options_display_caption C:subtree_options_align_vertically C:subtree_options_display_bracket "
     "V:subtree_options_bracket_style A:subtree_color3 V:subtree_options_display_line_width "
     "C:subtree_options_display_taxon_name C:subtree_options_display_node "
     "C:subtree_options_display_taxon_marker "
     "C:subtree_options_compress V:subtree_drawing_options_vertical_unit V:subtree_options_fill_pattern "
     "C:subtree_options_display_image V:subtree_options_image_options C:subtree_options_overwrite - "
     "A:subtree_options_image_path C:subtree_options_clear_image_button "
     "C:subtree_options_export_image_button "
     "A:subtree_color4 A:group_name A:node_id C:subtree_options_defaults"},
    {"visitdomproc-seqdataexportoptions", "seqdata_export.html",
     "V:seqdata_export_title V:seqdata_export_description V:seqdata_export_format V:sites_per_line "
     "C:is_interleaved V:seqdata_export_site_numbers C:first_position C:second_position C:third_position "
     "C:noncoding_positions V:seqdata_export_gap_treatment V:seqdata_export_included_sites C:full_codons"},
    {"visitdomproc-seqname-options", "seqname_option.html",
     "V:seqname_first V:seqname_second V:seqname_third V:seqname_fourth C:seqname_use_initial "
     "V:seqname_full_info V:seqname_seq_label"},
    {"visitdomproc-fetchdistmatrixexportoptions", "",
     "V:dist_export_file_format V:dist_export_type V:dist_matrix_layout1 V:dist_matrix_layout2 C:distances "
     "C:std_errors I:dist_matrix_precision"},
    {"visitdomproc-clustaldnaoptions", "",
     "V:clustalw_dna_pairwise_gap_opening_penalty V:clustalw_dna_pairwise_gap_extension_penalty "
     "V:clustalw_dna_multiple_gap_opening_penalty V:clustalw_dna_multiple_gap_extension_penalty "
     "V:select_dna_weight_matrix V:clustalw_dna_transition_weight V:clustalw_dna_use_negative_matrix "
     "V:clustalw_dna_divergent_cutoff C:clustalw_dna_predefined_gap C:clustalw_dna_upload_guide_tree_file"},
    {"visitdomproc-clustalproteinoptions", "",
     "V:clustalw_protein_pairwise_gap_opening_penalty V:clustalw_protein_pairwise_gap_extension_penalty "
     "V:clustalw_protein_multiple_gap_opening_penalty V:clustalw_protein_multiple_gap_extension_penalty "
     "V:clustalw_protein_protein_weight_matrix V:clustalw_protein_residue_specific_pentalties "
     "V:clustalw_protein_hydrophilic_penalties V:clustalw_protein_gap_separation "
     "V:clustalw_protein_use_negative_matrix V:clustalw_protein_divergent_cutoff "
     "C:clustalw_protein_predefined_gap C:clustalw_protein_upload_guide_tree_file "
     "V:clustalw_protein_end_gap_separation"},
    {"visitdomproc-clustalcodingoptions", "",
     "V:clustalw_codons_pairwise_gap_opening_penalty V:clustalw_codons_pairwise_gap_extension_penalty "
     "V:clustalw_codons_multiple_gap_opening_penalty V:clustalw_codons_multiple_gap_extension_penalty "
     "V:clustalw_codons_protein_weight_matrix V:clustalw_codons_residue_specific_pentalties "
     "V:clustalw_codons_hydrophilic_penalties V:clustalw_codons_gap_separation "
     "V:clustalw_codons_end_gap_separation codeName:select_genetic_code "
     "V:clustalw_codons_use_negative_matrix "
     "V:clustalw_codons_divergent_cutoff C:clustalw_codons_predefined_gap "
     "C:clustalw_codons_upload_guide_tree_file "
     "- C:clustalw_genetic_code_export_table C:clustalw_genetic_code_export_statistics "
     "V:clustalw_genetic_code_view_export_type V:clustalw_genetic_code_stats_export_type"},
    {"visitdomproc-treecutoffoptions", "", "V:tree_options_cutoff_condensed V:tree_options_cutoff_consensus"},
    {"visitdomproc-input-data-options", "",
     "V:dna_missing_data V:dna_alignment_gap V:dna_identical_symbol V:protein_missing_data "
     "V:protein_alignment_gap V:protein_identical_symbol V:pairwise_missing_data C:lower_left_matrix "
     "C:upper_right_matrix S:nucleotide_sequence_li S:protein_sequence_li S:pairwise_distance_li"},
    // Index 2 is the node-labels box, which the page reads last.
    {"visitdomproc-newick-export-options", "",
     "C:newick_branch_lengths C:newick_bootstrap_values C:newick_node_labels C:newick_gene_duplications "
     "C:newick_speciations C:newick_relative_times C:newick_divergence_times"},
    {"visitdomproc-align-edit-welcome-options", "",
     "C:create_new_alignment C:open_saved_alignment C:retrieve_sequence_from_file"},
    {"visitdomproc-genetic-code-table-options", "",
     "codeName:codeData V:genetic_code_view_option V:genetic_code_output_option codeTable:codeData"},
};

std::vector<std::pair<std::string, std::string>> ParseElements(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    const size_t colon = word.find(':');
    out.emplace_back(colon == std::string::npos ? word : word.substr(0, colon),
                     colon == std::string::npos ? "" : word.substr(colon + 1));
  }
  return out;
}

// Gives every element of the layout a value of its own (in the page's world) and returns what each index
// must read back.
std::vector<std::string> MarkElements(QWebEnginePage* page,
                                      const std::vector<std::pair<std::string, std::string>>& e) {
  QJsonArray entries;
  for (const auto& [kind, id] : e)
    entries.append(QJsonArray{QString::fromStdString(kind), QString::fromStdString(id)});
  const QString script = QStringLiteral(R"((function (entries) {
  var out = [];
  entries.forEach(function (entry, i) {
    var kind = entry[0], id = entry[1];
    if (kind === "-") { out.push(""); return; }
    var el = document.getElementById(id);
    if (!el) { out.push("MISSING " + id); return; }
    if (kind === "R") { out.push('[["square","#ff0000"]]'); return; }
    if (kind === "L") {
      el.innerHTML = '<div value="m1" marker_shape="square" color="#ff0000"></div>';
      out.push("name=m1,shape=square,color=#ff0000\r\n");
    } else if (kind === "V" || kind === "I") {
      if (el.tagName === "SELECT") {
        var o = document.createElement("option");
        o.value = "v" + i;
        el.appendChild(o);
        el.value = "v" + i;
      } else if (kind === "I" || el.type === "number" || el.type === "range") {
        el.value = String(i + 1);
      } else if (el.type === "color") {
        el.value = "#0000" + (i < 16 ? "0" : "") + i.toString(16);
      } else {
        el.value = "v" + i;
      }
      out.push(String(el.value));
    } else {
      var name = kind === "C" ? "ischecked" : kind === "S" ? "isselected" : kind === "A" ? "value" : kind;
      el.setAttribute(name, name + i);
      out.push(name + i);
    }
  });
  return JSON.stringify(out);
}))") + QStringLiteral("(%1)").arg(QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
  std::vector<std::string> expected;
  for (const auto& v : QJsonDocument::fromJson(RunInPage(page, script).toUtf8()).array())
    expected.push_back(v.toString().toStdString());
  return expected;
}

TEST(RenderProcess, EveryReplyLayoutReadsEachElementAtItsIndex) {
  KEST_NEEDS_BROWSER();
  const std::string folder = test::WebDialogsFolder();
  QWebEnginePage* page = SharedTestPage();
  for (const TLayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.Request);
    const auto elements = ParseElements(c.Elements);
    if (*c.Page) {
      ASSERT_TRUE(LoadFile(page, folder + c.Page));
    } else {
      std::string body;
      std::set<std::string> made;
      for (const auto& [kind, id] : elements)
        if (kind != "-" && made.insert(id).second) body += "<input type=\"text\" id=\"" + id + "\">";
      ASSERT_TRUE(LoadHtml(page, "<html><body>" + body + "</body></html>"));
    }
    const std::vector<std::string> expected = MarkElements(page, elements);
    ASSERT_EQ(expected.size(), elements.size());
    std::set<std::string> distinct;
    for (size_t i = 0; i < expected.size(); ++i)
      if (elements[i].first != "-") {
        EXPECT_TRUE(distinct.insert(expected[i]).second) << "index " << i;
      }
    const TProcessMessage reply = Ask(page, c.Request);
    EXPECT_EQ(reply.Name, std::string(c.Request) + "-complete");
    EXPECT_EQ(reply.Arguments, expected);
  }
}

// Small pages for the Part's edge cases and the requests with their own reading rule: the request and the
// reply's arguments, whole.
struct TEdgeCase {
  const char* Name;
  std::string Body;
  const char* Request;
  std::vector<std::string> Reply;
};

const char kCheckbox[] = "<input type=\"checkbox\" ischecked=\"true\">";

std::string CdsGroup(const std::string& id, int boxes) {
  std::string g = "<div id=\"" + id + "\"><h5>gene</h5>";
  for (int i = 0; i < boxes; ++i) g += std::string(kCheckbox) + "<label>cds</label><br><br>";
  return g + "</div>";
}

TEST(RenderProcess, EdgeCasesAndRequestsWithTheirOwnRules) {
  KEST_NEEDS_BROWSER();
  const std::string markers =
      "<input id=\"tree_options_labels_display_taxon_names\" ischecked=\"true\">"
      "<input id=\"tree_options_labels_display_taxon_markers\" ischecked=\"false\">"
      "<input id=\"tree_options_branch_labels_font\" value=\"Arial, 9\">"
      "<input id=\"tree_options_branch_labels_color\" value=\"#000000\">";
  std::string clustalNoMatrix;
  for (const char* id :
       {"clustalw_dna_pairwise_gap_opening_penalty", "clustalw_dna_pairwise_gap_extension_penalty",
        "clustalw_dna_multiple_gap_opening_penalty", "clustalw_dna_multiple_gap_extension_penalty",
        "clustalw_dna_transition_weight"})
    clustalNoMatrix += std::string("<input id=\"") + id + "\" value=\"" + id + "\">";
  const std::string distPage =
      "<input id=\"dist_export_file_format\" value=\"xlsx\"><input id=\"dist_export_type\" value=\"t\">"
      "<input id=\"dist_matrix_layout1\" value=\"l1\"><input id=\"dist_matrix_layout2\" value=\"l2\">"
      "<input id=\"distances\" ischecked=\"true\"><input id=\"std_errors\" ischecked=\"false\">"
      "<input id=\"dist_matrix_precision\" value=\"";
  const std::string cds =
      "<input id=\"import_only_cds\" ischecked=\"true\"><input id=\"import_all_data\" ischecked=\"false\">";
  const std::vector<TEdgeCase> cases = {
      {"two taxon markers",
       (markers + "<div id=\"taxon_markers_list\"><p value=\"a\" marker_shape=\"s1\" color=\"red\"></p>"
                  "<p value=\"b\" marker_shape=\"s2\" color=\"blue\"></p></div>"),
       "visitdomproc-treelabeloptions",
       {"true", "false", "", "Arial, 9", "name=a,shape=s1,color=red\r\nname=b, shape=s2, color=blue\r\n",
        "#000000", "[[\"s1\",\"red\"],[\"s2\",\"blue\"]]"}},
      {"empty marker list",
       (markers + "<div id=\"taxon_markers_list\"></div>"),
       "visitdomproc-treelabeloptions",
       {"RENDER_PROCESS_ERROR: no taxon markers in taxon_markers_list", "false"}},
      {"no is_validated", "<form></form>", "visitdomproc-check-form-validated", {"false"}},
      {"is_validated",
       "<input id=\"is_validated\" value=\"true\">",
       "visitdomproc-check-form-validated",
       {"true"}},
      {"ClustalW DNA page without its weight matrix",
       clustalNoMatrix,
       "visitdomproc-clustaldnaoptions",
       {"RENDER_PROCESS_ERROR: missing select_dna_weight_matrixvalue",
        "clustalw_dna_pairwise_gap_extension_penalty", "clustalw_dna_multiple_gap_opening_penalty",
        "clustalw_dna_multiple_gap_extension_penalty"}},
      {"precision not whole",
       (distPage + "2.5\">"),
       "visitdomproc-fetchdistmatrixexportoptions",
       {"RENDER_PROCESS_ERROR: \"2.5\" is an invalid integer", "t", "l1", "l2", "true", "false"}},
      {"precision whole",
       (distPage + " 7\">"),
       "visitdomproc-fetchdistmatrixexportoptions",
       {"xlsx", "t", "l1", "l2", "true", "false", "7"}},
      {"CDS groups of 2 and 3 ticked boxes",
       (cds + CdsGroup("gp0", 2) + CdsGroup("gp1", 3)),
       "visitdomproc-select-cds-to-import",
       {"true", "false", "TT", "TTT"}},
      {"CDS group without children",
       (cds + CdsGroup("gp0", 1) + "<div id=\"gp1\"></div>"),
       "visitdomproc-select-cds-to-import",
       {"true", "false", "T", "the next tag not found: True"}},
      {"CDS page without groups",
       cds,
       "visitdomproc-select-cds-to-import",
       {"RENDER_PROCESS_ERROR: invalid CDS import html file", "false"}},
      {"CDS group cut short",
       (cds + "<div id=\"gp0\"><h5>g</h5>" + kCheckbox + "<label>x</label></div>"),
       "visitdomproc-select-cds-to-import",
       {"RENDER_PROCESS_ERROR: a feature group of the CDS import page ends early", "false"}},
      {"body text", "<p>ACGT</p>", "visitdomproc-fetchseqsfromhtml", {"ACGT"}},
      {"page reachable", "<p>x</p>", "visitdomproc-js-message-dialog", {}},
      {"app depot",
       "<div id=\"apps_container\"><div class=\"active\"><i process_types=\"p0\" icon_file=\"i0\" "
       "app_name=\"skipped\"></i></div><div class=\"App ACTIVE\"><i process_types=\"p1\" icon_file=\"i1\" "
       "app_name=\"a1\"></i></div><div class=\"idle\"><i></i></div><div class=\"active\"></div>"
       "<div class=\"active\"><i process_types=\"p3\"></i></div></div>",
       "visitdomproc_appdepot_get_selections",
       {"process_types=p1,icon_file=i1,app_name=a1"}},
  };
  QWebEnginePage* page = SharedTestPage();
  for (const TEdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(LoadHtml(page, "<html><body>" + c.Body + "</body></html>"));
    const TProcessMessage reply = Ask(page, c.Request);
    EXPECT_EQ(reply.Name, ReplyNameFor(c.Request));
    EXPECT_EQ(reply.Arguments, c.Reply);
  }
}

TEST(RenderProcess, RepliesOncePerRequestAndNeverToAnUnknownName) {
  KEST_NEEDS_BROWSER();
  QWebEnginePage* page = SharedTestPage();
  ASSERT_TRUE(LoadHtml(page, "<html><body><input id=\"is_validated\" value=\"true\"></body></html>"));
  std::vector<std::string> replies;
  auto record = [&](const TProcessMessage& r) { replies.push_back(r.Name + "=" + r.GetString(0)); };
  EXPECT_FALSE(RenderProcessMessageReceived(page, {"visitdomproc-Check-Form-Validated", {}}, record));
  EXPECT_FALSE(RenderProcessMessageReceived(page, {"visitdomproc-nosuchpage", {}}, record));
  ASSERT_TRUE(RenderProcessMessageReceived(page, {kCheckFormValidated, {}}, record));
  ASSERT_TRUE(RenderProcessMessageReceived(page, {kCheckFormValidated, {}}, record));
  // Nothing arrives before the caller is back on the event loop.
  EXPECT_TRUE(replies.empty());
  // The echoed name is kept from the request and goes back as a text, whatever it holds.
  const std::string name = "/tmp/a \"b\"\\</script>.txt";
  ASSERT_TRUE(RenderProcessMessageReceived(page, {"visitdomproc-macsavecaptiontotext", {name}}, record));
  EXPECT_EQ(MacSaveCaptionFileName(), name);
  EXPECT_TRUE(QTest::qWaitFor([&] { return replies.size() >= 3; }, 10000));
  // One more round trip: a late reply to the unknown names would be here by now.
  EXPECT_EQ(Ask(page, "visitdomproc-js-message-dialog").Name, "visitdomproc-js-message-dialog-complete");
  EXPECT_EQ(replies, (std::vector<std::string>{"visitdomproc-check-form-validated-complete=true",
                                               "visitdomproc-check-form-validated-complete=true",
                                               "visitdomproc-macsavecaptiontotext-complete=" + name}));
}

TEST(RenderProcess, RepliesFromSyntheticResults) {
  const TProcessMessage reply =
      ReplyFromVisitorResult("visitdomproc-fetchdistmatrixexportoptions",
                             QVariantList{QStringLiteral("a"), QVariant(), QVariant(5.0), QVariant(true),
                                          QVariant(2.5), QStringLiteral("")});
  EXPECT_EQ(reply.Name, "visitdomproc-fetchdistmatrixexportoptions-complete");
  EXPECT_EQ(reply.Arguments, (std::vector<std::string>{"a", "", "5", "true", "2.5", ""}));
  EXPECT_EQ(reply.GetInt(2), 5);
  EXPECT_THROW(reply.GetInt(4), EConvertError);
  EXPECT_EQ(reply.GetString(17), "");
  EXPECT_FALSE(reply.IsRenderProcessError());
  // A page that went away, or a script that did not run, still answers once, with the marker.
  const TProcessMessage gone = ReplyFromVisitorResult("visitdomproc-treeoptions", QVariant());
  EXPECT_EQ(gone.Name, "visitdomproc-treeoptions-complete");
  EXPECT_EQ(gone.GetString(0).rfind(kRenderProcessError, 0), 0u);
  EXPECT_TRUE(gone.IsRenderProcessError());
  EXPECT_TRUE((TProcessMessage{"x", {"Error: RENDER_PROCESS_ERROR"}}).IsRenderProcessError());
  EXPECT_EQ(ReplyNameFor("visitdomproc-fetchseqsfromhtml"), "visitdomproc-fetchseqsfromhtml-export");
  EXPECT_EQ(ReplyNameFor("visitdomproc_appdepot_get_selections"),
            "visitdomproc_appdepot_get_selections_complete");
  EXPECT_EQ(RenderProcessRequestNames().size(), 27u);
  EXPECT_EQ(RenderProcessRequestNames().front(), "visitdomproc-check-form-validated");
}

}  // namespace
}  // namespace kest
