// The external-tool wizard's files and decisions, the codon-selection reply, and the HTTP client's
// multipart posts, basic authentication and same-host redirects against the loopback stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/OptionsGridModel.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "external/AnalysisWizardFiles.h"
#include "external/CodonSelectionJob.h"
#include "external/HttpClient.h"
#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using namespace kest::test;

// The site count becomes the end of a range that starts at 1, so 300 sites give "1-300". An empty
// code table leaves its place blank, but the comma and the range stay.
TEST(WizardFiles, CodonPartitionFileCoversEverySiteUnderTheCodeTable) {
  const fs::path file = MakeTempDir("wizard") / "part.nex";
  ASSERT_TRUE(WriteCodonPartitionFile(file.string(), "CODON2", 300));
  EXPECT_EQ(ReadFileBytes(file), "#NEXUS\nBEGIN SETS;\n      charset part1 = CODON2, 1-300;\n\nEND;\n");
  ASSERT_TRUE(WriteCodonPartitionFile(file.string(), "", 3));
  EXPECT_NE(ReadFileBytes(file).find("      charset part1 = , 1-3;\n"), std::string::npos);
}

// An option goes when nothing but blanks follows its equals sign, and also when it has no equals
// sign, as "-bare" shows. The kept values are not trimmed: " -fast" keeps its leading blank.
TEST(WizardFiles, EmptyOptionsGoAndValuesAreFoundByFlag) {
  std::vector<std::string> options = {"-t=", "-m=GTR", "-o=  ", "-nt=2", "-bare", "-custom-flags= -fast"};
  RemoveEmptyOptions(options);
  EXPECT_EQ(options, (std::vector<std::string>{"-m=GTR", "-nt=2", "-custom-flags= -fast"}));
  EXPECT_EQ(OptionValue(options, "-nt"), "2");
  // A flag that is not in the list gives an empty string, not an error.
  EXPECT_EQ(OptionValue(options, "-code-table"), "");
}

// The protein flag counts only when the substitutions type is empty. A named type wins over it, so
// "Nucleotide" gives DNA even with the flag set.
TEST(WizardFiles, DataTypeFromTheSubstitutionsType) {
  EXPECT_EQ(IQTreeDataTypeFor("", true), "AA");
  EXPECT_EQ(IQTreeDataTypeFor("", false), "DNA");
  EXPECT_EQ(IQTreeDataTypeFor("Codon", false), "CODON");
  EXPECT_EQ(IQTreeDataTypeFor("Amino acid", false), "AA");
  EXPECT_EQ(IQTreeDataTypeFor("Nucleotide", true), "DNA");
  // Caught by hand instead of with EXPECT_THROW so that the message, which must name the unknown
  // type, can be compared.
  try {
    IQTreeDataTypeFor("Syn-Nonsynonymous", false);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Application Error - unknown data type: Syn-Nonsynonymous");
  }
}

// Reads a settings file from the resources folder, so the tests below break if a shipped setting
// is renamed. The move is needed because the list holds unique_ptrs, and a member of a local
// object is not moved implicitly on return.
TSettingList ShippedSettings(const std::string& file) {
  TOptionsGridModel model;
  EXPECT_TRUE(model.LoadSettingsFromJsonFile(DataPath("../../resources/Private/json/" + file).string(),
                                             snNucleotide));
  return std::move(model.Settings);
}

// Returns a borrowed pointer to the first setting of that name, or null. It stays usable only
// while the list keeps that setting.
TAnalysisSetting* Find(TSettingList& list, const std::string& name) {
  for (auto& s : list)
    if (s->Name() == name) return s.get();
  return nullptr;
}

TEST(WizardFiles, SettingsFollowTheDataTreeAndProcessors) {
  const fs::path aln = MakeTempDir("wizard") / "data.fas";
  WriteFileBytes(aln, ">a\nACGT\n");
  // The three counts surround the threshold: 3 processors give 1 thread, while 4 give 2 and 8 give
  // 4.
  for (int processors : {3, 4, 8}) {
    SCOPED_TRACE(processors);
    TSettingList settings = ShippedSettings("iqtree_DNA_tree_inference.json");
    TIQTreeSettingFacts facts;
    facts.NumSeqs = 12;
    facts.Processors = processors;
    facts.AlignmentFile = aln.string();
    // A user tree is supplied in the last round alone, so both outcomes for the starting tree are
    // covered.
    facts.UserTreeFile = processors == 8 ? "/data/user tree.nwk" : "";
    facts.OutgroupNames = {"T 00", "T01"};
    AdjustIQTreeSettings(settings, facts);
    auto* threads = dynamic_cast<TIntegerAnalysisSetting*>(Find(settings, "Number of Threads"));
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->FValue, processors > 3 ? processors / 2 : 1);
    auto* n = dynamic_cast<TIntegerAnalysisSetting*>(Find(settings, "Number of Quartets"));
    ASSERT_NE(n, nullptr);
    // 12 sequences give 300 quartets, that is 25 for each sequence.
    EXPECT_EQ(n->FValue, 300);
    // Unticked, the likelihood map is not asked for.
    EXPECT_TRUE(n->FIsOptional);
    EXPECT_FALSE(n->IsApplicable());
    EXPECT_EQ(n->FMin, 25);
    EXPECT_EQ(n->FMax, 2147483647);
    auto* start = dynamic_cast<TPickListAnalysisSetting*>(Find(settings, "Starting Tree"));
    ASSERT_NE(start, nullptr);
    TAnalysisSetting* tree = Find(settings, "Tree File");
    if (facts.UserTreeFile.empty()) {
      // Without a user tree the choice itself is taken out of the pick list and the file row is
      // disabled. With one, both rows are filled and locked.
      EXPECT_FALSE(start->HasItem("User Tree"));
      EXPECT_FALSE(tree->FIsApplicable);
    } else {
      EXPECT_TRUE(start->FIsReadOnly);
      EXPECT_EQ(tree->GetStringValue(), facts.UserTreeFile);
      EXPECT_TRUE(tree->FIsReadOnly);
    }
    EXPECT_EQ(Find(settings, "Alignment File")->GetStringValue(), aln.string());
    // The blank in "T 00" becomes an underscore and the names are joined by a comma without a
    // space, so the value stays a single word.
    EXPECT_EQ(Find(settings, "Outgroup Sequence")->GetStringValue(), "T_00,T01");
  }
  // A missing alignment file disables its row; a setting of another kind than named is refused.
  TSettingList settings = ShippedSettings("iqtree_DNA_model_selection.json");
  TIQTreeSettingFacts facts;
  facts.AlignmentFile = "/no/such/file.fas";
  AdjustIQTreeSettings(settings, facts);
  EXPECT_FALSE(Find(settings, "Alignment File")->FIsApplicable);
  // This setting carries the name of a pick list but is a text setting. The adjustment looks
  // settings up by name, so it has to check the class before using one, and its error names both
  // classes.
  auto wrong = std::make_unique<TStringAnalysisSetting>(0);
  wrong->SetName("Starting Tree");
  settings.push_back(std::move(wrong));
  try {
    AdjustIQTreeSettings(settings, facts);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Expected TPickListAnalysisSetting but got TStringAnalysisSetting");
  }
}

TEST(WizardFiles, FailureMessagesAndTheStandInLog) {
  const struct {
    uint8_t Kind;
    const char* Message;
  } cases[] = {
      {0, "Error: IQ-TREE2 analysis failed with an unknown error - boom"},
      {1, "Error: IQ-TREE2 application did not produce any output!"},
      {2, "Error: An error has occurred during the Alignment Process."},
      {3, "Error: IQ-TREE2 Log file did not end properly, suggesting an unhandled exception."},
      {5,
       "Error. IQ-TREE2 needs more memory than you specified. You can try to re-run the analysis and specify "
       "a higher value for max memory (MB)"},
      {6, "Error: No IQ-TREE2 log file was found."},
      {7, "Error: An error has occurred during the Alignment Process."},
      {8, "Error: IQ-TREE2 has encountered a Fatal Exception."},
      {9, "Error: An error has occurred during the Alignment Process."},
      {10, "IQ-TREE2 analysis failed: boom"},
      {200, "IQ-TREE2 analysis failed: boom"},
  };
  // The kind is cast to int for the failure output because a uint8_t would print as a character.
  for (const auto& c : cases) EXPECT_EQ(IQTreeFailureMessage(c.Kind, "boom"), c.Message) << int(c.Kind);
  // Without captured output the text has 3 lines. Two output lines add a heading and themselves,
  // which makes 6.
  EXPECT_EQ(MissingIQTreeLogText("iqtree2 -s a.nex", {}).size(), 3u);
  const auto log = MissingIQTreeLogText("iqtree2 -s a.nex", {"line one", "line two"});
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2], "\tiqtree2 -s a.nex");
  EXPECT_EQ(log[3], "IQ-TREE2 standard out was:");
  EXPECT_EQ(log[5], "\tline two");
}

// The path from the reply is appended to the service address, so just a relative path of plain
// characters is accepted, with a slash allowed between its parts. A leading slash, a parent
// folder, a full address, a query, an empty or non-text value, a missing key and a reply that is
// not JSON all throw.
TEST(CodonSelectionReply, OnlyARelativeJobPathOfSafeLettersIsTaken) {
  EXPECT_EQ(SlacJobPathFromReply(R"({"upload_redirect_path":"5f3a_slac-01"})"), "5f3a_slac-01");
  EXPECT_EQ(SlacJobPathFromReply(R"({"status":"ok","upload_redirect_path":"jobs/77"})"), "jobs/77");
  for (const char* reply :
       {R"({"upload_redirect_path":"/etc/passwd"})", R"({"upload_redirect_path":"../admin"})",
        R"({"upload_redirect_path":"https://elsewhere.example/x"})", R"({"upload_redirect_path":"a?b=1"})",
        R"({"upload_redirect_path":""})", R"({"upload_redirect_path":7})", R"({"other":"x"})",
        "upload_redirect_path", "<html>busy</html>", ""}) {
    EXPECT_THROW(SlacJobPathFromReply(reply), EKestError) << reply;
  }
  // The job path is joined to the address with one slash.
  EXPECT_EQ(SlacResultsAddress("https://dm.example/slac", "5f3a"), "https://dm.example/slac/5f3a");
}

TEST(HttpClient, MultipartBasicAuthAndSameHostRedirects) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  ASSERT_TRUE(server.Running());
  server.Serve(".auth", "ann:s3cret pass\nKEY-1");
  server.Serve("upload", "stored");
  server.Redirect("hop", server.Url + "upload");
  server.Redirect("away", "https://localhost:1/upload");

  THttpRequest post;
  post.Method = "POST";
  post.Url = server.Url + "upload";
  post.UserName = "ann";
  post.Password = "s3cret pass";
  post.Headers = {"cipres-appkey: KEY-1"};
  // Each form entry is name, content and file name. An empty file name makes a plain field, and a
  // given one makes a file part, as the body checks below show.
  post.Form = {{"tool", "IQTREE_XSEDE", ""}, {"input.infile_", "#NEXUS\nbegin;", "in.nex"}};
  THttpReply reply = HttpRequest(post);
  ASSERT_TRUE(reply.Ok) << reply.Error;
  EXPECT_EQ(reply.Body, "stored");
  auto log = server.Requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0]["auth_ok"].get<bool>());
  EXPECT_TRUE(log[0]["key_ok"].get<bool>());
  // The boundary is chosen at run time, so only the start of the content type is compared.
  EXPECT_EQ(log[0]["content_type"].get<std::string>().rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string body = THttpsStandIn::Body(log[0]);
  EXPECT_NE(body.find("name=\"tool\"\r\n\r\nIQTREE_XSEDE\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("name=\"input.infile_\"; filename=\"in.nex\""), std::string::npos) << body;
  EXPECT_NE(body.find("#NEXUS\nbegin;"), std::string::npos);
  // The password belongs in the authentication header and must not turn up in the posted body.
  EXPECT_EQ(body.find("s3cret"), std::string::npos);

  // The two refusals are told apart by status: a wrong password gives 401, while a right password
  // without the key gives 403.
  const struct {
    const char* Password;
    const char* Key;
    long Status;
  } refusals[] = {{"wrong", "KEY-1", 401}, {"s3cret pass", "", 403}};
  for (const auto& r : refusals) {
    THttpRequest get;
    get.Url = server.Url + "upload";
    get.UserName = "ann";
    get.Password = r.Password;
    // An empty key means that the header is left out, not sent empty.
    if (*r.Key) get.Headers = {std::string("cipres-appkey: ") + r.Key};
    reply = HttpRequest(get);
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Status, r.Status);
  }

  THttpRequest get;
  get.Url = server.Url + "hop";
  get.UserName = "ann";
  get.Password = "s3cret pass";
  get.Headers = {"cipres-appkey: KEY-1"};
  // With this set, "hop" is followed to its end and returns the stored body, while "away" fails
  // with an error that says so.
  get.SameHostRedirectsOnly = true;
  reply = HttpRequest(get);
  EXPECT_TRUE(reply.Ok) << reply.Error;
  EXPECT_EQ(reply.Body, "stored");
  get.Url = server.Url + "away";
  reply = HttpRequest(get);
  EXPECT_FALSE(reply.Ok);
  EXPECT_NE(reply.Error.find("another server was refused"), std::string::npos) << reply.Error;
  // Scheme and host are lowercased, the default port is added and the path is dropped, so two
  // spellings of one server compare equal. Text that is no URL gives an empty origin.
  EXPECT_EQ(UrlOrigin("HTTPS://Gate.Example/cipresrest/v1"), "https://gate.example:443");
  EXPECT_EQ(UrlOrigin("not a url"), "");
}

}  // namespace
}  // namespace kest
