#pragma once
// The codon-by-codon selection job: the coding data written as NEXUS in the private temporary folder and
// posted to the Datamonkey service on a worker behind the progress window; its reply names the job whose
// results page the main window then opens.
#include <memory>
#include <string>

namespace kest {

class TAnalysisInfo;

// The service's base address followed by "/slac" (a setting).
std::string DatamonkeySlacEndpoint();
// The job path of the reply: "upload_redirect_path" of its JSON object, accepted only as a relative path of
// letters, digits, "/", "_" and "-"; raises otherwise.
std::string SlacJobPathFromReply(const std::string& reply);
// The results address of a job path on the endpoint.
std::string SlacResultsAddress(const std::string& endpoint, const std::string& jobPath);

// The coding data of the analysis (its taxa and site options) as nucleotide NEXUS, whole codons only; sets
// the analysis's numbers of sequences and sites.
void WriteCodingNexusFile(TAnalysisInfo& info, const std::string& fileName);

// Takes the analysis; the job ends on the GUI thread. The two data refusals are shown and end it; other
// failures raise or are shown with the service's message.
void SubmitCodonSelectionJob(std::unique_ptr<TAnalysisInfo> info);

}  // namespace kest
