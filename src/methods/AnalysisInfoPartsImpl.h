#pragma once
// Installs the parts of analysis records that live above the analysis folder: taxa, the likelihood
// analyzer and its models, the RizIvoz computer, the bootstrap partitions of little bootstraps and the
// distances of a placement target. The program calls it once at start-up; test programs too.
namespace kest {

void InstallAnalysisInfoParts();

}  // namespace kest
