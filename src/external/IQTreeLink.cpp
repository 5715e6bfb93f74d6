/*
 * Manages a run of IQ-TREE 2 from its options to its saved results. Init picks a free base name
 * from which the work file names derive, BuildArgs turns the options into "flag=value" entries,
 * and Launch runs the program and loads its report, which the likelihood, bootstrap and citation
 * getters then search. The results menu works on the same files and reaches the windows only
 * through the installed host. LaunchIQTreeThread puts a link into a thread, connects it to the
 * progress window and starts it. The link owns its files on disk: destroying it deletes them
 * unless CleanUpOnDestroy is off.
 */
#include "external/IQTreeLink.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/AtomicFile.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// A duplicate argument entry, which only the validation rejects.
struct EDuplicateEntry : EKestError {
  using EKestError::EKestError;
};

// Holds a borrowed pointer that is null until SetIQTreeResultsHost is called, so its users here
// test it first.
IIQTreeResultsHost*& Host() {
  static IIQTreeResultsHost* host = nullptr;
  return host;
}

// The error_code form does not throw for a path that cannot be examined; such a path counts as
// missing, as does an empty one.
bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

// "a\r\n\r\nb" gives "a", "" and "b": inner blank lines are kept, and a final line needs no
// newline. A trailing newline adds no extra blank line.
std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Without "=", find gives npos and the whole entry is the flag.
std::string FlagOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Cuts at the first "=" only, so a value may itself contain "=".
std::string ValueOf(const std::string& entry) {
  const size_t eq = entry.find('=');
  return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

// The fixed names under which the result files are saved.
struct TSavedName {
  // A pointer to member, so that one static table serves whichever link is being saved.
  const std::string TIQTreeLink::*File;
  const char* Name;
};
// A result file needs a row here to be saved, and its ending in WorkFileExtensions to be deleted
// with the rest.
const TSavedName kSavedNames[] = {
    {&TIQTreeLink::TreeFile, "inferred-tree.nwk"},
    {&TIQTreeLink::ConsensusTree, "consensus-tree.nwk"},
    {&TIQTreeLink::ReportFile, "iqtree-report.txt"},
    {&TIQTreeLink::LogFile, "iqtree-log.txt"},
    {&TIQTreeLink::DistanceFile, "branch-likelihoods.txt"},
    {&TIQTreeLink::SplitsFile, "iqtree-splits.txt"},
    {&TIQTreeLink::LikelihoodMap, "likelihood-map.svg"},
};

// Built once, on first use. The getters run at each lookup, so the values follow the report and
// the flags as they change.
const TPropertyTable<TIQTreeLink>& Properties() {
  static const TPropertyTable<TIQTreeLink> table({
      {"LogLikelihoodStr", [](const TIQTreeLink& l) { return StringProperty(l.LogLikelihoodStr()); }},
      {"ConsensusLogLikelihoodStr",
       [](const TIQTreeLink& l) { return StringProperty(l.ConsensusLogLikelihoodStr()); }},
      {"AnalysisTypeStr", [](const TIQTreeLink& l) { return StringProperty(l.AnalysisTypeStr()); }},
      {"NumBootReps", [](const TIQTreeLink& l) { return IntegerProperty(l.NumBootReps()); }},
      {"BootstrapTestCitation",
       [](const TIQTreeLink& l) { return StringProperty(l.BootstrapTestCitation()); }},
      {"ModelTestCitation", [](const TIQTreeLink& l) { return StringProperty(l.ModelTestCitation()); }},
      {"IQTreeCitation", [](const TIQTreeLink& l) { return StringProperty(l.IQTreeCitation()); }},
      {"ResultsPrefix", [](const TIQTreeLink& l) { return StringProperty(l.ResultsPrefix()); }},
  });
  return table;
}

}  // namespace

std::string GetIQTreeExePath() {
  return FindToolExecutable("KEST_IQTREE_PATH", {"iqtree2"});
}

bool ExtractIQTreeFiles(std::string& error) {
  if (!GetIQTreeExePath().empty()) return true;
  error = "IQ-TREE2 was not found: set KEST_IQTREE_PATH to the program, or install iqtree2 on the PATH";
  return false;
}

void SetIQTreeResultsHost(IIQTreeResultsHost* host) {
  Host() = host;
}

IIQTreeResultsHost* IQTreeResultsHost() {
  return Host();
}

TIQTreeLink::TIQTreeLink(void* owner) : TAppLink(owner) {
  Init();
}

// Init still gives this link a base name, so with the flag left on, its destruction would delete
// whatever work files exist under that name.
TIQTreeLink::TIQTreeLink(void* owner, TKeep) : TAppLink(owner) {
  Init();
  CleanUpOnDestroy = false;
}

// The constructor is private, which std::make_unique cannot reach; hence the plain new.
std::unique_ptr<TIQTreeLink> TIQTreeLink::CreateKeepingFiles(void* owner) {
  return std::unique_ptr<TIQTreeLink>(new TIQTreeLink(owner, TKeep{}));
}

// A name counts as taken when its ".nex" file exists; other leftovers are not looked at. The first
// link gets no suffix at all.
void TIQTreeLink::Init() {
  ExePath = GetIQTreeExePath();
  LinkName = "TIQTreeLink";
  const std::string base = IQTreeResultBasePath();
  ForceDirectories(fs::path(base).parent_path().string());
  if (Exists(base + ".nex")) {
    // Takes the lowest free number: with the bare name and "-1" taken, the suffix becomes "-2".
    // Past 9999 the constructor throws.
    int n = 1;
    while (n <= 9999 && Exists(base + "-" + std::to_string(n) + ".nex")) ++n;
    if (n > 9999) throw EKestError("All IQ-TREE2 suffix digits have been exhausted");
    Suffix = "-" + std::to_string(n);
  }
  // The alignment and partition names are input. The others have to match what IQ-TREE itself
  // makes out of the "-pre" prefix, which BuildArgs composes from the same base and Suffix.
  const std::string b = base + Suffix;
  InputAlignment = b + ".nex";
  PartitionFile = b + "_partitions.nex";
  TreeFile = b + ".treefile";
  ReportFile = b + ".iqtree";
  DistanceFile = b + ".mldist";
  LogFile = b + ".log";
  ConsensusTree = b + ".contree";
  SplitsFile = b + ".splits.nex";
  LikelihoodMap = b + ".lmap.svg";
  FResultsPrefix = "IQTree-2-result" + Suffix;
}

// The host is told first, while the link's members are still intact, and the files go only after
// it has let go of them.
TIQTreeLink::~TIQTreeLink() {
  if (IIQTreeResultsHost* host = Host()) host->LinkDestroyed(*this);
  if (CleanUpOnDestroy) DeleteWorkFiles();
}

// Each entry is appended directly to the base name, which is why "_partitions.nex" can stand among
// the dotted endings.
const std::vector<std::string>& TIQTreeLink::WorkFileExtensions() {
  static const std::vector<std::string> ext = {
      ".iqtree", ".bionj",   ".ckp.gz",     ".model.gz", ".nwk",      ".log",      ".mldist",
      ".nex",    ".contree", ".splits.nex", ".treefile", ".lmap.svg", ".lmap.eps", "_partitions.nex"};
  return ext;
}

// Builds the names from the current Suffix, not from the file fields. Errors are dropped, so a
// file the run never wrote does not keep the others from being removed.
void TIQTreeLink::DeleteWorkFiles() const {
  const std::string b = IQTreeResultBasePath() + Suffix;
  for (const std::string& e : WorkFileExtensions()) {
    std::error_code ec;
    fs::remove(b + e, ec);
  }
}

// A dry run of BuildArgs whose arguments are thrown away. It has lasting effects all the same: the
// options are kept for the later run, Messages starts afresh, and NoModelTest may change. On
// success error is left untouched.
bool TIQTreeLink::ValidateOptions(const std::vector<std::string>& options, std::string& error) {
  Options = options;
  Messages.clear();
  std::vector<std::string> args;
  if (BuildArgs(&Options, args, true)) return true;
  error.clear();
  for (size_t i = 0; i < Messages.size(); ++i) error += (i ? "\n" : "") + Messages[i];
  return false;
}

// The path for the real run, where repeated entries are let through.
bool TIQTreeLink::GetCommandLineArgs(const std::vector<std::string>* options,
                                     std::vector<std::string>& args) {
  return BuildArgs(options, args, false);
}

// Entries that IQ-TREE can take as they are go straight to args; those that make up one flag
// together (partition, model, bootstrap) are gathered in the loop and added after it. Exceptions
// end up as text in Messages, and args may then be partly filled, so it is usable only when the
// result is true.
bool TIQTreeLink::BuildArgs(const std::vector<std::string>* options, std::vector<std::string>& args,
                            bool rejectDuplicates) {
  args.clear();
  try {
    // Compares whole entries, not flags: "-nt=4" given twice is rejected, "-nt=4" beside "-nt=2"
    // is not.
    auto add = [&](const std::string& entry) {
      if (rejectDuplicates && std::find(args.begin(), args.end(), entry) != args.end())
        throw EDuplicateEntry("the entry " + entry + " is given twice");
      args.push_back(entry);
    };
    // A working copy, since the code table step below changes or extends the list and the caller's
    // options must stay as they are.
    std::vector<std::string> list = options ? *options : std::vector<std::string>();
    add("-s=" + InputAlignment);
    const bool treeGiven = !UserTreeFile.empty() && UserTreeFile != "Not Applicable";
    if (treeGiven) add("-t=" + UserTreeFile);
    add("-pre=" + IQTreeResultBasePath() + Suffix);
    auto codeTable =
        std::find_if(list.begin(), list.end(), [](const auto& e) { return FlagOf(e) == "-code-table"; });
    if (codeTable != list.end()) {
      // Copied before the list is touched: push_back may move the elements and leave codeTable
      // dangling.
      const std::string code = ValueOf(*codeTable);
      auto st = std::find_if(list.begin(), list.end(), [](const auto& e) { return FlagOf(e) == "-st"; });
      // The code table wins over a sequence type already given: "-st=DNA" with
      // "-code-table=CODON1" becomes "-st=CODON1".
      if (st != list.end())
        *st = "-st=" + code;
      else
        list.push_back("-st=" + code);
      add("-spp=" + PartitionFile);
    }
    std::string partitionFile, partitionFlag = "-spp", model, bootstrap;
    bool threadsGiven = false;
    for (const std::string& entry : list) {
      const std::string flag = FlagOf(entry);
      const std::string value = ValueOf(entry);
      // Both are dealt with above: the link's own alignment stands in for "-s", and the code table
      // has become "-st".
      if (flag == "-s" || flag == "-code-table") continue;
      // File and type may come in either order, so both are held until the loop is done; without a
      // type the flag is "-spp".
      if (flag == "-partition-file") {
        partitionFile = value;
      } else if (flag == "-partition-type") {
        partitionFlag = value;
      } else if (flag == "-gmedian") {
        add("-gmedian=");
      } else if (flag == "-mtree") {
        if (value == "Enabled") add("-mtree=");
      } else if (flag == "-m") {
        // The model is put together in list order: "-m=GTR", "-freqtype=+F" and "-ratetype=+G4"
        // give "-m=GTR+F+G4". Frequency and rate entries standing before "-m" are dropped, so "-m"
        // has to come first.
        model += value;
        // Decides later whether ModelTestCitation names a paper: "TESTONLY" leaves the flag false,
        // a fixed model such as "GTR" sets it.
        NoModelTest = value.find("TEST") == std::string::npos;
      } else if (flag == "-nt") {
        add(entry);
        threadsGiven = true;
      } else if (flag == "-freqtype" || flag == "-ratetype") {
        if (!model.empty()) model += value;
      } else if (flag == "+ASC") {
        // Unlike the frequency and rate entries, this one fails when no model precedes it.
        if (model.empty())
          throw EKestError("the use of ascertainment bias correction requires that a model be specified");
        model += value;
      } else if (flag == "-bsflag") {
        // "-bsflag=-bb" followed by "-bsrep=1000" makes "-bb=1000". Without the count the text
        // ends in "=", which the check after the loop catches.
        bootstrap += value + "=";
      } else if (flag == "-bsrep") {
        bootstrap += value;
      } else if (flag == "-t") {
        // A tree set in UserTreeFile was added at the start and takes precedence over the option.
        if (!treeGiven) add(entry);
      } else if (flag == "-custom-flags" && !Trim(value).empty()) {
        std::vector<std::string> tokens;
        std::string token;
        // The added space closes the last token. "=" separates like a blank, so "-alrt=1000" and
        // "-alrt 1000" read the same.
        for (char c : value + " ") {
          if (c == '=' || std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
          } else {
            token += c;
          }
        }
        if (tokens.empty()) throw EKestError("unable to parse additional command flags");
        // Pairs each token with the next unless that one starts with "-": "-alrt 1000 -bnni" gives
        // "-alrt=1000" and "-bnni=".
        for (size_t i = 0; i < tokens.size(); ++i) {
          std::string e = tokens[i] + "=";
          if (i + 1 < tokens.size() && tokens[i + 1][0] != '-') e += tokens[++i];
          add(e);
        }
      } else {
        add(entry);
      }
    }
    // A partition file that is not on disk is left out without an error.
    if (Exists(partitionFile)) add(partitionFlag + "=" + partitionFile);
    if (!model.empty()) add("-m=" + model);
    if (!bootstrap.empty()) add(bootstrap);
    if (!threadsGiven) add("-nt=AUTO");
    // Runs after everything has been added, so "-o" entries are removed wherever they came from,
    // custom flags included.
    for (size_t i = args.size(); i-- > 0;)
      if (FlagOf(args[i]) == "-lmap")
        args.erase(std::remove_if(args.begin(), args.end(), [](const auto& e) { return FlagOf(e) == "-o"; }),
                   args.end());
    if (!bootstrap.empty() && bootstrap.back() == '=')
      throw EKestError("missing number of bootstrap replicates");
    return true;
  } catch (const EDuplicateEntry& e) {
    // This handler stands before the general one so that a repeated entry gets its own wording.
    Messages.push_back(std::string("duplicate command args?: ") + e.what());
  } catch (const std::exception& e) {
    Messages.push_back(e.what());
  }
  return false;
}

// The report can be read only after Run has returned. When the run leaves no report, ReportLines
// is not filled, and on a fresh link the getters that search it give empty text or 0.
void TIQTreeLink::Launch() {
  StartTime = Now();
  std::vector<std::string> info{"Analysis=IQ-TREE2[fsBold]", "Parameters=[fsBold]"};
  // Drops one leading dash for display: "-nt=4" is shown as "nt=4".
  for (const std::string& o : Options) info.push_back(!o.empty() && o[0] == '-' ? o.substr(1) : o);
  if (OnAnalysisInfo) OnAnalysisInfo(info, false);
  if (OnStatusInfo) OnStatusInfo("Status", "Initializing IQ-TREE2 (may take a while)");
  Run();
  if (Exists(ReportFile)) {
    std::ifstream in(ReportFile, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    ReportLines = SplitTextLines(ss.str());
  }
}

bool TIQTreeLink::ExitMeansOutOfMemory(int32_t) const {
  // IQ-TREE ends with status 2 on any error it reports (a rejected option, a bad alignment).
  return LastOutput.find("OUT OF MEMORY") != std::string::npos;
}

// Messages thus collects program output as well as argument errors, until ValidateOptions clears
// it.
void TIQTreeLink::ReceiveOutput(const std::string& text) {
  Messages.push_back(text);
  TAppLink::ReceiveOutput(text);
}

void TIQTreeLink::ProcessOutput(const std::string& text) {
  // First to last, so that the command-line page reads as the program wrote it.
  for (const std::string& line : SplitTextLines(Trim(text)))
    if (OnOutputLine) OnOutputLine(line);
}

// Takes the first line that contains the key and returns what follows that line's first colon,
// trimmed. The keys used here each contain a colon, so a matching line has one too; no match gives
// empty text.
std::string TIQTreeLink::ReportValue(const std::string& key) const {
  for (const std::string& line : ReportLines)
    if (line.find(key) != std::string::npos) {
      const size_t colon = line.find(':');
      return Trim(line.substr(colon + 1));
    }
  return {};
}

std::string TIQTreeLink::LogLikelihoodStr() const {
  // The second token after splitting at ":": the figure before any further colon.
  const std::string rest = ReportValue("Log-likelihood of the tree:");
  // Only a further colon cuts the text: "Log-likelihood of the tree: -1234.5 (s.e. 20.1)" yields
  // "-1234.5 (s.e. 20.1)", error included.
  return Trim(rest.substr(0, rest.find(':')));
}

std::string TIQTreeLink::ConsensusLogLikelihoodStr() const {
  const std::string rest = ReportValue("Log-likelihood of consensus tree:");
  return Trim(rest.substr(0, rest.find(':')));
}

std::string TIQTreeLink::AnalysisTypeStr() const {
  return ReportValue("Type of analysis:");
}

// Reads the count from the analysis line. "ultrafast bootstrap (1000 replicates)" splits at blanks
// and "(" into "ultrafast", "bootstrap", "1000" and "replicates)", and the last but one is the
// number.
int32_t TIQTreeLink::NumBootReps() const {
  const std::string type = AnalysisTypeStr();
  if (type.find("replicates") == std::string::npos) return 0;
  std::vector<std::string> tokens;
  std::string token;
  // The added space closes the last token, as in the custom flags.
  for (char c : type + " ") {
    if (c == '(' || c == ' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (tokens.size() < 3) return 0;
  int32_t n = 0;
  // A token that is not a number counts as no replicates.
  return TryStrToInt(tokens[tokens.size() - 2], n) ? n : 0;
}

// Needs the report's sentence word for word; only blanks around it are ignored.
std::string TIQTreeLink::BootstrapTestCitation() const {
  for (const std::string& line : ReportLines)
    if (Trim(line) == "Since you used ultrafast bootstrap (UFBoot) please also cite:")
      return "Hoang_et_al_2018";
  return {};
}

// Rests on the flag BuildArgs sets when it meets "-m"; without such an entry the flag keeps the
// value it had.
std::string TIQTreeLink::ModelTestCitation() const {
  return NoModelTest ? std::string() : "Kalyaanamoorthy_et_al_2017";
}

std::vector<std::string> TIQTreeLink::PropertyNames() const {
  return Properties().Names();
}

bool TIQTreeLink::GetProperty(std::string_view name, TPropertyValue& value) const {
  return Properties().Get(*this, name, value);
}

// Looks at the disk on each call, so the number drops once the work files are deleted.
int32_t TIQTreeLink::TreeFileCount() const {
  return (Exists(TreeFile) ? 1 : 0) + (Exists(ConsensusTree) ? 1 : 0);
}

// The suffix in the prefix and the start time tell runs apart; the time is the one Launch
// recorded.
std::string TIQTreeLink::ResultsMenuHeader() const {
  return ResultsPrefix() + (IsTreeSearch ? "(Tree Search) " : " (Model Test) ") +
         FormatDateTime("hh:nn:ss", StartTime);
}

// The captions double as commands: ProcessResultsMenuClick compares them literally, so a changed
// caption has to be changed in both places. The first item is a disabled heading.
std::vector<TResultsMenuItem> TIQTreeLink::ResultsMenuItems() const {
  const std::string header = ResultsMenuHeader();
  std::vector<TResultsMenuItem> items{{header, "Results files for analysis " + header, false}};
  // Existence is tested when the list is made; a file that appears later needs a new list.
  auto addIf = [&](bool on, const char* caption, const std::string& file) {
    if (on && Exists(file)) items.push_back({caption, file, true});
  };
  addIf(IsTreeSearch, "Inferred ML Tree", TreeFile);
  addIf(IsTreeSearch, "Bootstrap Consensus Tree", ConsensusTree);
  addIf(true, "Branch Likelihoods", DistanceFile);
  addIf(true, "Tree Splits", SplitsFile);
  addIf(true, "Likelihood Map (Quartets)", LikelihoodMap);
  addIf(true, "IQ-TREE2 Run Log", LogFile);
  addIf(true, "Analysis Summary", ReportFile);
  items.push_back({"Save Results to File System...", "", true});
  items.push_back({"Clear Results", "Close the results display for this analysis", true});
  return items;
}

// True means that the caption was recognized, not that something happened: it is also returned
// after a cancelled dialog or when no host is installed.
bool TIQTreeLink::ProcessResultsMenuClick(const std::string& caption) {
  IIQTreeResultsHost* host = Host();
  auto open = [&](const std::string& file) {
    if (host) host->OpenInTextEditor(file);
    return true;
  };
  if (caption == "Inferred ML Tree" || caption == "Bootstrap Consensus Tree") {
    if (host) host->ShowTreePage(*this, caption == "Bootstrap Consensus Tree");
    return true;
  }
  if (caption == "Branch Likelihoods") return open(DistanceFile);
  if (caption == "Tree Splits") return open(SplitsFile);
  if (caption == "IQ-TREE2 Run Log") return open(LogFile);
  if (caption == "Analysis Summary") return open(ReportFile);
  if (caption == "Likelihood Map (Quartets)") throw EKestError("support for SVG images not implemented");
  if (caption == "Save Results to File System...") {
    SaveResultFiles();
    return true;
  }
  if (caption == "Clear Results") {
    if (ResultsUnsaved) {
      const int answer = UI().QuestionDlg(
          "Save IQ-TREE2 Results Files?",
          "IQ-TREE2 analysis results have not been saved. Save results files to store information for the "
          "future?",
          mtConfirmation,
          {{mrYes, "Save IQ-TREE2 results files?"}, {mrNo, "Discard Results"}, {mrCancel, "Cancel"}},
          mrCancel);
      if (answer == mrYes) {
        // An abandoned save keeps the results open, so nothing is lost by backing out of the
        // folder chooser.
        if (!SaveResultFiles()) return true;
      } else if (answer == mrNo) {
        // The user has decided, so a later clearing does not ask again.
        ResultsUnsaved = false;
      } else {
        return true;
      }
    }
    // Closing the tree window leads to the clearing by itself, so ClearResults is called directly
    // only when there is no window or no host.
    if (TreeWindow && host)
      host->CloseTreeWindow(*this);
    else
      ClearResults();
    return true;
  }
  return false;
}

// Order matters here: the menu and the editor pages that refer to the files are closed before the
// files are deleted. Without a host there is nothing to close and only the deletion remains.
void TIQTreeLink::ClearResults() {
  TreeWindow = nullptr;
  IIQTreeResultsHost* host = Host();
  if (!host) {
    if (CleanUpOnDestroy) DeleteWorkFiles();
    return;
  }
  if (HasResultsMenu) {
    // Reset before the host is called, so that a nested call would not remove the menu twice.
    HasResultsMenu = false;
    host->RemoveResultsMenu(*this);
  }
  host->CloseTextEditorPages({ReportFile, DistanceFile, LogFile, SplitsFile});
  // Nothing shows the files any more: kept ones were saved under their own names.
  if (CleanUpOnDestroy) DeleteWorkFiles();
}

// The chooser starts in the current directory and puts the chosen folder into the same variable.
bool TIQTreeLink::SaveResultFiles() {
  std::error_code ec;
  std::string folder = fs::current_path(ec).string();
  IIQTreeResultsHost* host = Host();
  if (!host || !host->ChooseFolder(folder)) return false;
  return SaveResultFilesTo(folder);
}

// Copies the files, so the work files stay where the menu expects them. False comes only from
// Cancel in the overwrite question; an unusable folder raises.
bool TIQTreeLink::SaveResultFilesTo(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The test is whether the folder is there now, not whether it was just created, so an existing
  // folder is fine.
  if (!fs::is_directory(folder, ec))
    throw EKestError(
        "Application Error: unable to create target directory for saving IQ-TREE2 results files");
  std::vector<std::pair<std::string, std::string>> files;  // work file, saved name
  for (const TSavedName& s : kSavedNames)
    if (Exists(this->*s.File)) files.emplace_back(this->*s.File, s.Name);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.second);
  // A negative number means that no question is needed. Otherwise the user chooses between
  // replacing the files and using this number for the whole set.
  const int number = FindUnusedFileNumber(folder, names);
  bool numbered = false;
  if (number >= 0) {
    const int answer =
        UI().MessageDlg("Overwrite Existing File(s)?",
                        "One or more of the files already exist in the target directory. Overwrite "
                        "file(s)?",
                        mtConfirmation, {mbYes, mbNo, mbCancel}, mbNo);
    if (answer == mrCancel) return false;
    numbered = answer == mrNo;
  }
  for (const auto& [file, name] : files) {
    std::string target = name;
    if (numbered) {
      // Answering No with number 3 saves "inferred-tree.nwk" as "inferred-tree-3.nwk".
      const fs::path p(name);
      target = p.stem().string() + "-" + std::to_string(number) + p.extension().string();
    }
    // An old file of that name is replaced whole, never overwritten in place.
    SaveReplacing(fs::path(folder) / target, [&, &file = file](const fs::path& temp) {
      fs::copy_file(file, temp, fs::copy_options::overwrite_existing);
    });
  }
  // Reached only when all copies succeeded; an exception before this leaves the results marked
  // unsaved.
  ResultsUnsaved = false;
  return true;
}

TIQTreeLinkThread::TIQTreeLinkThread() = default;

TIQTreeLinkThread::~TIQTreeLinkThread() = default;

std::string TIQTreeLinkThread::MessagesText() const {
  return GetMessagesText();
}

// Needs SetLink beforehand; without a link the thread simply ends as failed. Exceptions from the
// run are turned into a message here instead of leaving the thread.
void TIQTreeLinkThread::Execute() {
  if (!FLink) {
    SetSuccess(false);
    return;
  }
  try {
    ConnectLink(*FLink);
    FLink->OnAnalysisInfo = [this](const std::vector<std::string>& lines, bool) {
      UpdateAnalysisInfo(lines);
    };
    SetProcessLink(FLink.get());
    FLink->Launch();
    // Withdrawn on the failure path as well, because the termination handler may take the link
    // away with ReleaseLink.
    SetProcessLink(nullptr);
    SetSuccess(FLink->ExitCode.load() == 0);
  } catch (const std::exception& e) {
    SetProcessLink(nullptr);
    SetSuccess(false);
    AddMessage(std::string("Failed to run application: ") + e.what());
  }
  // The log is added to the messages only after a failure, to show why the program stopped.
  if (!Success())
    for (const std::string& line : FLink->Log) AddMessage(line);
}

// Takes the link over: an early false destroys it, together with its work files if
// CleanUpOnDestroy is on. After a start, onTerminate has to call ReleaseLink to keep the link,
// which otherwise goes with the thread.
bool LaunchIQTreeThread(std::unique_ptr<TIQTreeLink> link, TRuntimeProgress& progress,
                        std::function<void(TIQTreeLinkThread& thread)> onTerminate, std::string& error) {
  try {
    if (!link) throw EKestError("IQ-TREE2 application linker not initialized");
    if (link->ExePath.empty() && !ExtractIQTreeFiles(error)) return false;
    auto thread = std::make_unique<TIQTreeLinkThread>();
    TIQTreeLinkThread* t = thread.get();
    t->OnTerminate = [onTerminate](TKESTThread& th) {
      if (onTerminate) onTerminate(static_cast<TIQTreeLinkThread&>(th));
    };
    t->SetLink(std::move(link));
    // The handlers keep this bare pointer, so the progress window has to outlive the thread.
    TRuntimeProgress* p = &progress;
    t->OnStatusInfo = [p](const std::string& n, const std::string& v) { p->UpdateRunStatusInfo(n, v); };
    t->OnPercent = [p](int percent) { p->SetPercentDone(percent); };
    t->OnOutput = [p](const std::string& text) { p->AddCommandLineOutput(text); };
    // The lines reach the page through OnOutput; the chunk itself only asks whether to stop.
    t->OnOutputCheckCancel = [p](const std::string&) { return p->ProgressCheckCancel(p->Percent()); };
    t->OnAnalysisInfo = [p](const std::vector<std::string>& lines, bool) { p->AddAnalysisOptions(lines); };
    progress.SetRunningActivity("Executing IQ-TREE2...");
    progress.SetExternalProcessMode(true);
    progress.SetThread(t);
    progress.Show();
    // Showing the window brings its first page forward: the program's output page comes after.
    progress.ShowCommandLinePage();
    // Comes last, when all handlers are in place. The thread frees itself when it ends, so t must
    // not be used after this call.
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("unable to start the IQ-TREE2 thread");
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace kest
