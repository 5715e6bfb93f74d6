// The page readers: run in an isolated world of the page's main frame, so the page's own scripts cannot
// replace them. Called with the request name and the request's text argument; returns the reply's
// arguments as an array whose unwritten indexes are null, or null for a name that is no request.
(function (request, argument) {
  "use strict";
  var ERROR_MARKER = "RENDER_PROCESS_ERROR: ";

  function element(id) {
    var e = document.getElementById(id);
    if (!e) throw new Error("missing element " + id);
    return e;
  }
  function attribute(id, name) {
    var v = element(id).getAttribute(name);
    return v === null ? "" : v;
  }
  // The kinds of value an entry reads.
  var read = {
    V: function (id) {
      var e = element(id);
      return e.value === undefined || e.value === null ? "" : String(e.value);
    },
    C: function (id) {
      return attribute(id, "ischecked");
    },
    S: function (id) {
      return attribute(id, "isselected");
    },
    A: function (id) {
      return attribute(id, "value");
    },
    codeName: function (id) {
      return attribute(id, "codeName");
    },
    codeTable: function (id) {
      return attribute(id, "codeTable");
    },
    // A whole number, as the integer reply argument (the text of a number is not enough).
    I: function (id) {
      var text = read.V(id);
      if (!/^\s*[+-]?\d+\s*$/.test(text) || Math.abs(parseInt(text, 10)) > 2147483647)
        throw new Error('"' + text + '" is an invalid integer');
      return parseInt(text, 10);
    },
  };

  // The pages that are read element by element: [index, element id, kind] in reading order.
  function entries(ids, kinds) {
    return kinds.split(" ").map(function (kind, i) {
      return [i, ids[i], kind];
    });
  }
  var layouts = {
    "visitdomproc-treeoptions": entries(
      [
        "tree_options_rect_taxon_separation",
        "tree_options_rect_width",
        "tree_options_tree_taxon_name_circle",
        "tree_options_circle_start_angle",
        "tree_options_circle_radius",
        "tree_options_circle_center_hole",
        "tree_options_tree_taxon_name_rad",
        "tree_options_rad_branch_length",
        "tree_options_rad_start_angle",
      ],
      "V V C V V V C V V"
    ),
    "visitdomproc-treebranchoptions": entries(
      [
        "tree_options_branch_lines",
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
        "tree_options_branch_divergence_font",
      ],
      "V C V V V C V C V V C V C V V V V A A A"
    ),
    "visitdomproc-treescaleoptions": entries(
      [
        "tree_options_scale_lines",
        "tree_options_scale_distance_scale",
        "tree_options_scale_name_caption_distance_scale",
        "tree_options_distance_scale_length",
        "tree_options_distance_tick_interval",
        "tree_options_scale_time_scale",
        "tree_options_scale_name_caption_time_scale",
        "tree_options_scale_major_tick",
        "tree_options_scale_minor_tick",
        "tree_options_scale_node_height_err",
        "tree_options_scale_font",
      ],
      "V C V V V C V V V C A"
    ),
    "visitdomproc-treecutoffoptions": entries(["tree_options_cutoff_condensed", "tree_options_cutoff_consensus"], "V V"),
    "visitdomproc-subtreedrawingoptions": entries(
      [
        "subtree_options_display_font",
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
        null,
        "subtree_options_image_path",
        "subtree_options_clear_image_button",
        "subtree_options_export_image_button",
        "subtree_color4",
        "group_name",
        "node_id",
        "subtree_options_defaults",
      ],
      "A A V V A C V A V V C C C V A V C C C C V V C V C - A C C A A A C"
    ),
    "visitdomproc-seqdataexportoptions": entries(
      [
        "seqdata_export_title",
        "seqdata_export_description",
        "seqdata_export_format",
        "sites_per_line",
        "is_interleaved",
        "seqdata_export_site_numbers",
        "first_position",
        "second_position",
        "third_position",
        "noncoding_positions",
        "seqdata_export_gap_treatment",
        "seqdata_export_included_sites",
        "full_codons",
      ],
      "V V V V C V C C C C V V C"
    ),
    "visitdomproc-fetchdistmatrixexportoptions": entries(
      [
        "dist_export_file_format",
        "dist_export_type",
        "dist_matrix_layout1",
        "dist_matrix_layout2",
        "distances",
        "std_errors",
        "dist_matrix_precision",
      ],
      "V V V V C C I"
    ),
    "visitdomproc-clustalproteinoptions": entries(
      [
        "clustalw_protein_pairwise_gap_opening_penalty",
        "clustalw_protein_pairwise_gap_extension_penalty",
        "clustalw_protein_multiple_gap_opening_penalty",
        "clustalw_protein_multiple_gap_extension_penalty",
        "clustalw_protein_protein_weight_matrix",
        "clustalw_protein_residue_specific_pentalties",
        "clustalw_protein_hydrophilic_penalties",
        "clustalw_protein_gap_separation",
        "clustalw_protein_use_negative_matrix",
        "clustalw_protein_divergent_cutoff",
        "clustalw_protein_predefined_gap",
        "clustalw_protein_upload_guide_tree_file",
        "clustalw_protein_end_gap_separation",
      ],
      "V V V V V V V V V V C C V"
    ),
    "visitdomproc-clustalcodingoptions": entries(
      [
        "clustalw_codons_pairwise_gap_opening_penalty",
        "clustalw_codons_pairwise_gap_extension_penalty",
        "clustalw_codons_multiple_gap_opening_penalty",
        "clustalw_codons_multiple_gap_extension_penalty",
        "clustalw_codons_protein_weight_matrix",
        "clustalw_codons_residue_specific_pentalties",
        "clustalw_codons_hydrophilic_penalties",
        "clustalw_codons_gap_separation",
        "clustalw_codons_end_gap_separation",
        "select_genetic_code",
        "clustalw_codons_use_negative_matrix",
        "clustalw_codons_divergent_cutoff",
        "clustalw_codons_predefined_gap",
        "clustalw_codons_upload_guide_tree_file",
        null,
        "clustalw_genetic_code_export_table",
        "clustalw_genetic_code_export_statistics",
        "clustalw_genetic_code_view_export_type",
        "clustalw_genetic_code_stats_export_type",
      ],
      "V V V V V V V V V codeName V V C C - C C V V"
    ),
    "visitdomproc-input-data-options": entries(
      [
        "dna_missing_data",
        "dna_alignment_gap",
        "dna_identical_symbol",
        "protein_missing_data",
        "protein_alignment_gap",
        "protein_identical_symbol",
        "pairwise_missing_data",
        "lower_left_matrix",
        "upper_right_matrix",
        "nucleotide_sequence_li",
        "protein_sequence_li",
        "pairwise_distance_li",
      ],
      "V V V V V V V C C S S S"
    ),
    // Read in this order; each box keeps its own index.
    "visitdomproc-newick-export-options": [
      [0, "newick_branch_lengths", "C"],
      [1, "newick_bootstrap_values", "C"],
      [3, "newick_gene_duplications", "C"],
      [4, "newick_speciations", "C"],
      [6, "newick_divergence_times", "C"],
      [5, "newick_relative_times", "C"],
      [2, "newick_node_labels", "C"],
    ],
    "visitdomproc-align-edit-welcome-options": entries(
      ["create_new_alignment", "open_saved_alignment", "retrieve_sequence_from_file"],
      "C C C"
    ),
    "visitdomproc-genetic-code-table-options": [
      [0, "codeData", "codeName"],
      [1, "genetic_code_view_option", "V"],
      [2, "genetic_code_output_option", "V"],
      [3, "codeData", "codeTable"],
    ],
    "visitdomproc-seqname-options": entries(
      [
        "seqname_first",
        "seqname_second",
        "seqname_third",
        "seqname_fourth",
        "seqname_use_initial",
        "seqname_full_info",
        "seqname_seq_label",
      ],
      "V V V V C V V"
    ),
  };

  function readLayout(layout, out) {
    layout.forEach(function (entry) {
      if (entry[2] !== "-") out[entry[0]] = read[entry[2]](entry[1]);
    });
  }

  // The ClustalW DNA page names the element it misses in its own words.
  function clustalDna(out) {
    var ids = [
      "clustalw_dna_pairwise_gap_opening_penalty",
      "clustalw_dna_pairwise_gap_extension_penalty",
      "clustalw_dna_multiple_gap_opening_penalty",
      "clustalw_dna_multiple_gap_extension_penalty",
      "select_dna_weight_matrix",
      "clustalw_dna_transition_weight",
      "clustalw_dna_use_negative_matrix",
      "clustalw_dna_divergent_cutoff",
      "clustalw_dna_predefined_gap",
      "clustalw_dna_upload_guide_tree_file",
    ];
    ids.forEach(function (id, i) {
      if (!document.getElementById(id)) throw new Error("missing " + id + "value");
      out[i] = i >= 8 ? read.C(id) : read.V(id);
    });
  }

  function treeLabels(out) {
    out[0] = read.C("tree_options_labels_display_taxon_names");
    out[1] = read.C("tree_options_labels_display_taxon_markers");
    var node = element("taxon_markers_list").firstChild;
    if (!node) throw new Error("no taxon markers in taxon_markers_list");
    var lines = "";
    var rows = [];
    for (var first = true; node; node = node.nextSibling, first = false) {
      var a = function (name) {
        var v = node.getAttribute ? node.getAttribute(name) : null;
        return v === null ? "" : v;
      };
      var sep = first ? "," : ", ";
      lines += "name=" + a("value") + sep + "shape=" + a("marker_shape") + sep + "color=" + a("color") + "\r\n";
      rows.push([a("marker_shape"), a("color")]);
    }
    out[4] = lines;
    // The same rows without their names, which may hold anything the lines use as separators.
    out[6] = JSON.stringify(rows);
    out[3] = read.A("tree_options_branch_labels_font");
    out[5] = read.A("tree_options_branch_labels_color");
  }

  function selectCds(out) {
    out[0] = read.C("import_only_cds");
    out[1] = read.C("import_all_data");
    var group = document.getElementById("gp0");
    if (!group) throw new Error("invalid CDS import html file");
    function next(n) {
      if (!n.nextSibling) throw new Error("a feature group of the CDS import page ends early");
      return n.nextSibling;
    }
    for (var k = 2; group; group = group.nextSibling, k++) {
      var node = group.firstChild;
      if (!node) {
        out[k] = "the next tag not found: " + (group.nodeType === Node.ELEMENT_NODE ? "True" : "False");
        break;
      }
      var letters = "";
      do {
        node = next(node);
        letters += node.getAttribute && node.getAttribute("ischecked") === "true" ? "T" : "F";
        node = next(next(next(node)));
      } while (node.nextSibling);
      out[k] = letters;
    }
  }

  // No error marker here: a failure ends the reading and what was read goes back.
  function appDepot(out) {
    try {
      var node = document.getElementById("apps_container").firstChild.nextSibling;
      for (; node; node = node.nextSibling) {
        var cls = (node.getAttribute && node.getAttribute("class")) || "";
        if (cls.toLowerCase().indexOf("active") < 0) continue;
        var app = node.firstChild;
        out.push(
          "process_types=" + app.getAttribute("process_types") + ",icon_file=" + app.getAttribute("icon_file") +
            ",app_name=" + app.getAttribute("app_name")
        );
      }
    } catch (e) {}
  }

  function bodyText(out) {
    out[0] = document.body ? document.body.innerText : "";
  }

  var special = {
    "visitdomproc-check-form-validated": function (out) {
      out[0] = document.getElementById("is_validated") ? read.A("is_validated") : "false";
    },
    "visitdomproc-fetchseqsfromhtml": bodyText,
    "visitdomproc-copyalltoclipboard": bodyText,
    "visitdomproc-savecaptiontotext": bodyText,
    "visitdomproc-macsavecaptiontotext": function (out) {
      out[0] = String(argument);
    },
    "visitdomproc-printcaption": bodyText,
    "visitdomproc-domvisitorcallback": bodyText,
    "visitdomproc-clustaldnaoptions": clustalDna,
    "visitdomproc-treelabeloptions": treeLabels,
    "visitdomproc-js-message-dialog": function () {},
    "visitdomproc-placeholderloaded": function () {},
    "visitdomproc-select-cds-to-import": selectCds,
    "visitdomproc_appdepot_get_selections": appDepot,
  };

  var visit = Object.prototype.hasOwnProperty.call(special, request) ? special[request] : null;
  if (!visit && Object.prototype.hasOwnProperty.call(layouts, request))
    visit = function (out) {
      readLayout(layouts[request], out);
    };
  if (!visit) return null;
  var out = [];
  try {
    visit(out);
  } catch (e) {
    out[0] = ERROR_MARKER + (e && e.message !== undefined ? e.message : String(e));
  }
  // Holes would not survive the trip back; null marks an index nothing wrote.
  for (var i = 0; i < out.length; i++) if (out[i] === undefined) out[i] = null;
  return out;
});
