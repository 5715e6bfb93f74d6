// The program's data file formats, one row each. Every user builds what it needs from these rows: the
// format values, the kinds of extensions, the open and save filters, the check of a file's first bytes,
// the opening groups, and (in formats/) the foreign formats' values, captions and converters.
//   KEST_DATA_FORMAT(kind, stored number, filter label, extensions, flags, leading text, leading test)
//   KEST_FOREIGN_FORMAT(the same seven, import value, import number, conversion caption, converter)
// The stored numbers are the program's own and never change. The filter label names the format in open
// dialogs; rows with the same label next to each other share one filter entry. The leading text is the
// text a file of the format begins with ("" for none; a text ending in a letter must end a word there),
// the leading test a function of core/DataFileFormats.cpp for a start that no text shows (or nullptr).
// A foreign format is converted to native text by its converter, a function of its own unit in
// formats/convert/. Rows that a filter lists stand in the order it lists them.
// No include guard: every list built from the rows reads them once, with its own two macros.
KEST_DATA_FORMAT(dffAlignmentSession, 4, "Aln Session", ".kas .kasx", 0, "", nullptr)
KEST_DATA_FORMAT(dffTreeSession, 5, "Kest Tree Sessions", ".kts .ktsx", 0, "", nullptr)
KEST_DATA_FORMAT(dffNewick, 6, "Newick files", ".nwk .tre .dnd .ph .phb .newick .tree .treefile .contree",
                 fkByContent, "(", nullptr)
KEST_FOREIGN_FORMAT(dffFasta, 1, "FASTA", ".fas .fst .fta .fsa .fasta .fsta .faa .fa",
                    fkByContent | fkAlignmentOpen | fkConcatenated, ">", nullptr, gm_FASTA, 5,
                    ".fasta    (FASTA format)", ConvertFasta)
KEST_FOREIGN_FORMAT(dffNexus, 3, "PAUP/MacClade", ".nexus .nex .nexorg .nxs",
                    fkByContent | fkEditorText | fkAlignmentOpen | fkOpensAsData, "#nexus", nullptr, gm_NEXUS,
                    2, ".nexus    (PAUP, MacClade)", ConvertNexus)
KEST_DATA_FORMAT(dffKest, 2, "Kest", ".kst .kest",
                 fkByContent | fkNative | fkAlignmentOpen | fkOpensAsData | fkConcatenated, "#kest", nullptr)
KEST_DATA_FORMAT(dffDataSession, 7, "Kest", ".kdsx", fkNative | fkAlignmentOpen | fkOpensAsData, "", nullptr)
KEST_FOREIGN_FORMAT(dffClustal, 13, "CLUSTAL", ".aln",
                    fkByContent | fkEditorText | fkAlignmentOpen | fkOpensAsData, "clustal", nullptr, gm_ALN,
                    1, ".aln      (CLUSTAL)", ConvertClustal)
KEST_FOREIGN_FORMAT(dffPhylip, 8, "Phylip", ".phy .phylip .phylip2",
                    fkByContent | fkEditorText | fkAlignmentOpen | fkOpensAsData, "", IsPhylipStart,
                    gm_PHYLIP, 3, ".phylip   (PHYLIP)", ConvertPhylip)
KEST_FOREIGN_FORMAT(dffGcg, 19, "GCG", ".gcg", fkEditorText | fkAlignmentOpen, "", nullptr, gm_GCG, 4,
                    ".gcg      (GCG format)", ConvertGcg)
// PIR files start with ">" as FASTA files do: their name decides.
KEST_FOREIGN_FORMAT(dffPir, 9, "PIR", ".pir", fkEditorText | fkAlignmentOpen, "", nullptr, gm_PIR, 6,
                    ".pir      (PIR format)", ConvertPir)
KEST_FOREIGN_FORMAT(dffNbrf, 10, "NBRF", ".nbrf .nbr", fkEditorText | fkAlignmentOpen, "", nullptr, gm_NBRF,
                    7, ".nbrf     (NBRF format)", ConvertPir)
KEST_FOREIGN_FORMAT(dffMsf, 11, "MSF", ".msf", fkEditorText | fkAlignmentOpen, "", nullptr, gm_MSF, 8,
                    ".msf      (MSF format)", ConvertMsf)
KEST_FOREIGN_FORMAT(dffIg, 12, "IG", ".ig", fkEditorText | fkAlignmentOpen, "", nullptr, gm_IG, 9,
                    ".ig       (IG format)", ConvertIg)
KEST_DATA_FORMAT(dffAbi, 16, "ABI", ".abi .ab1", fkTrace | fkAlignmentInsert, "", nullptr)
KEST_DATA_FORMAT(dffScf, 18, "Staden", ".scf", fkAlignmentInsert, "", nullptr)
KEST_DATA_FORMAT(dffText, 14, "Text", ".txt .seq", fkByContent | fkEditorText | fkAlignmentInsert, "",
                 nullptr)
KEST_FOREIGN_FORMAT(dffXml, 17, "XML", ".xml", fkAlignmentInsert, "", nullptr, gm_XML, 10,
                    ".xml      (Internet XML format)", ConvertXml)
KEST_DATA_FORMAT(dffBlast, 20, "BLAST", ".blast", 0, "", nullptr)
KEST_DATA_FORMAT(dffAnalysisOptions, 21, "Analysis Options", ".kao", 0, "", nullptr)
