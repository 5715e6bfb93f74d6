/*
 * Gives each option row one named text constant, so that code naming a row and code looking it up
 * share the same characters. A caption therefore works as a key as well as a label: changing its
 * wording, case or punctuation also changes what a lookup or a saved setting has to match. The
 * constants are plain character pointers, so == between two of them compares addresses; put a
 * std::string or std::string_view on one side to compare text. The names run in ASCII order,
 * capitals before small letters, and no two captions have the same text.
 */
#pragma once
// The captions of the analysis option rows, which the layout, the packs and the saved settings look rows
// up by.

namespace kest {

inline constexpr const char* AICcThresholdCaption = "AICc Threshold";
inline constexpr const char* AnalysisCaption = "Analysis";
inline constexpr const char* ApproachCaption = "Approach";
inline constexpr const char* AssumeMolecularClockCaption = "Assume Molecular Clock";
inline constexpr const char* BICThresholdCaption = "BIC Threshold";
inline constexpr const char* BootstrapReplicatesCaption = "Bootstrap Replicates";
inline constexpr const char* BranchSwapFilterCaption = "Branch Swap Filter";
// This text is also the beginning of "Clock Stringency Type", so rows must be matched on the whole
// caption; a prefix test would take both.
inline constexpr const char* ClockStringencyCaption = "Clock Stringency";
inline constexpr const char* ClockStringencyTypeCaption = "Clock Stringency Type";
inline constexpr const char* ClockTypeCaption = "Clock Type";
inline constexpr const char* EstimateVarianceCaption = "Estimate Variance";
inline constexpr const char* FixedTransitionTransversionRatioCaption = "Fixed Transition/Transversion Ratio";
inline constexpr const char* FocalSequenceCaption = "Focal Sequence";
inline constexpr const char* GammaParameterCaption = "Gamma Parameter";
inline constexpr const char* GapsMissingDataCaption = "Gaps/Missing Data";
inline constexpr const char* GeneticCodeTableCaption = "Genetic Code Table";
inline constexpr const char* InitialTreeFileCaption = "Initial Tree File";
inline constexpr const char* InitialTreeForMLCaption = "Initial Tree for ML";
inline constexpr const char* KeepUserTreeBranchLengthsCaption = "Keep user tree branch lengths";
inline constexpr const char* LabelledSitesCaption = "Labelled Sites";
inline constexpr const char* LabelsToIncludeCaption = "Labels to Include";
inline constexpr const char* MEHeuristicMethodCaption = "ME Heuristic Method";
inline constexpr const char* MESearchLevelCaption = "ME Search Level";
inline constexpr const char* MLHeuristicMethodCaption = "ML Heuristic Method";
// The small "level" differs from the "Level" in MESearchLevelCaption, and a case-sensitive lookup
// needs it exactly as it stands.
inline constexpr const char* MPSearchLevelCaption = "MP Search level";
inline constexpr const char* MPSearchMethodCaption = "MP Search Method";
inline constexpr const char* MaxNoOfSitesPerSampleCaption = "Max No. of Sites Per Sample";
inline constexpr const char* MaxNoOfTreesToRetainCaption = "Max No. of Trees to Retain";
inline constexpr const char* MaxRelativeRateRatioCaption = "Max Relative Rate Ratio";
inline constexpr const char* MaxSequenceSimilarityCutoffCaption = "Max Sequence Similarity Cutoff";
inline constexpr const char* MaximumExecutionTimeCaption = "Maximum Execution Time";
inline constexpr const char* ModelMethodCaption = "Model/Method";
// Has no period after "No", unlike the other captions with that short form, so a key put together
// from "No. of" would miss this row.
inline constexpr const char* NoOfDiscreteGammaCategoriesCaption = "No of Discrete Gamma Categories";
// The next caption is this text plus "(random addition)"; only a comparison of the full text keeps
// the two rows apart.
inline constexpr const char* NoOfInitialTreesCaption = "No. of Initial Trees";
inline constexpr const char* NoOfInitialTreesRandomAdditionCaption = "No. of Initial Trees (random addition)";
inline constexpr const char* NoOfMonteCarloReplicationsCaption = "No. of Monte Carlo Replications";
inline constexpr const char* NumberOfThreadsCaption = "Number of Threads";
inline constexpr const char* OutgroupCaption = "Outgroup";
inline constexpr const char* PatternAmongLineagesCaption = "Pattern among Lineages";
// The percent sign is part of the text, here and in two captions below, so pass these to
// printf-style functions as arguments, never as the format.
inline constexpr const char* PercentSNVsForIdenticalSequencesCaption = "% SNVs for Identical sequences";
// A separate key from TestOfPhylogenyCaption, although the words are nearly the same; looking up
// one does not find a row stored under the other.
inline constexpr const char* PhylogenyTestCaption = "Phylogeny Test";
inline constexpr const char* RatesAmongSitesCaption = "Rates among Sites";
inline constexpr const char* RatesAndPatternsCaption = "Rates and Patterns";
inline constexpr const char* RecodeBasesCaption = "Recode Bases";
inline constexpr const char* ReplicatesSubsampleCaption = "Replicates/subsample";
inline constexpr const char* SampleSizeFactorCaption = "Sample Size Factor";
inline constexpr const char* ScopeCaption = "Scope";
inline constexpr const char* SelectCodonPositionsCaption = "Select Codon Positions";
inline constexpr const char* SiteCoverageCutoffPercentCaption = "Site Coverage Cutoff (%)";
inline constexpr const char* SkipOptimalReplicateCheckCaption = "Skip Optimal Replicate Check";
inline constexpr const char* StatisticalMethodCaption = "Statistical Method";
inline constexpr const char* SubsampleSizePercentCaption = "Subsample size (%)";
inline constexpr const char* SubsamplesCaption = "Subsamples";
inline constexpr const char* SubstitutionModelCaption = "Substitution Model";
inline constexpr const char* SubstitutionsToIncludeCaption = "Substitutions to Include";
inline constexpr const char* SubstitutionsTypeCaption = "Substitutions Type";
inline constexpr const char* SystemResourceUsageCaption = "System Resource Usage";
inline constexpr const char* TargetPrecisionCaption = "Target Precision";
inline constexpr const char* TaxonACaption = "Taxon A";
inline constexpr const char* TaxonBCaption = "Taxon B";
inline constexpr const char* TestHypothesisHAAlternativeCaption = "Test Hypothesis (HA: alternative)";
inline constexpr const char* TestOfPhylogenyCaption = "Test of Phylogeny";
// The AICc and BIC captions end in this same word, so a substring search for it would match three
// captions.
inline constexpr const char* ThresholdCaption = "Threshold";
inline constexpr const char* TreeContainsTimesCaption = "Tree Contains Times";
inline constexpr const char* TreeInferenceOptionsCaption = "Tree Inference Options";
inline constexpr const char* TreeToUseCaption = "Tree to Use";
inline constexpr const char* UseTimesFromTreeFileCaption = "Use times from tree file";
inline constexpr const char* UserTreeFileCaption = "User Tree File";
inline constexpr const char* VarianceEstimationMethodCaption = "Variance Estimation Method";
inline constexpr const char* VerifyResultCaption = "Verify Result";

}  // namespace kest
