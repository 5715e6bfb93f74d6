// The foreign alignment formats, one row each and in the order of their TImportFormatType values (from 1):
//   KEST_FOREIGN_FORMAT(value, file kind, caption, extension list, converter)
// The caption is what the conversion dialog lists, the file kind is what the program's extension table
// calls the format's files, and the converter is the function of the format's own unit in this folder.
// The format values, the captions, the extension lists and both switches (file kind to format, format to
// converter) are all built from these rows: a new format is its unit and one row here.
// No include guard: every list built from the rows reads them once, with its own KEST_FOREIGN_FORMAT.
KEST_FOREIGN_FORMAT(gm_ALN, dffClustal, ".aln      (CLUSTAL)", ".aln", ConvertClustal)
KEST_FOREIGN_FORMAT(gm_NEXUS, dffNexus, ".nexus    (PAUP, MacClade)", ".nexus,.nex", ConvertNexus)
KEST_FOREIGN_FORMAT(gm_PHYLIP, dffPhylip, ".phylip   (PHYLIP)", ".phylip", ConvertPhylip)
KEST_FOREIGN_FORMAT(gm_GCG, dffGcg, ".gcg      (GCG format)", ".gcg", ConvertGcg)
KEST_FOREIGN_FORMAT(gm_FASTA, dffFasta, ".fasta    (FASTA format)", ".fasta,.fas,.fst,.fsta,.fsa,.fta,.fa",
                    ConvertFasta)
KEST_FOREIGN_FORMAT(gm_PIR, dffPir, ".pir      (PIR format)", ".pir", ConvertPir)
KEST_FOREIGN_FORMAT(gm_NBRF, dffNbrf, ".nbrf     (NBRF format)", ".nbrf", ConvertPir)
KEST_FOREIGN_FORMAT(gm_MSF, dffMsf, ".msf      (MSF format)", ".msf", ConvertMsf)
KEST_FOREIGN_FORMAT(gm_IG, dffIg, ".ig       (IG format)", ".ig", ConvertIg)
KEST_FOREIGN_FORMAT(gm_XML, dffXml, ".xml      (Internet XML format)", ".xml", ConvertXml)
