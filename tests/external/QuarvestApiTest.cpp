#include "external/QuarvestApi.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/HttpsStandIn.h"
#include "support/TestSupport.h"

// The divergence-time client against the loopback stand-in: the paths it asks for, the readers of the
// replies, and every failure the user may see in a status line.
namespace kest {
namespace {

std::string Fixture(const char* name) {
  return test::ReadFileBytes(test::DataPath(std::string("external/quarvest/") + name));
}

class QuarvestClient : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KEST_QUARVEST_API_BASE", (server.Url + "api/").c_str(), 1);
    unsetenv("KEST_QUARVEST_TIMEOUT");
  }
  void TearDown() override {
    unsetenv("KEST_QUARVEST_API_BASE");
    unsetenv("KEST_QUARVEST_TIMEOUT");
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.Requests()) out.push_back(r["path"].get<std::string>());
    return out;
  }
  // One request on its own thread, as the windows run it.
  static std::unique_ptr<TQuarvestApiThread> Run(std::unique_ptr<TQuarvestApiThread> t) {
    t->Start();
    t->WaitFor();
    return t;
  }
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
};

TEST(QuarvestNames, EncodingAndCleaning) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Homo sapiens x", "Homo%20sapiens%20x"},
      // One path segment: nothing of the name may add a segment, a query or a parameter.
      {"a/b&c=d;e?f#g", "a%2Fb%26c%3Dd%3Be%3Ff%23g"},
      {"50%25 x", "50%25%20x"},  // percent sequences are decoded first, so not encoded twice
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"(x)!*'+,@:-._~$", "(x)!*'+,@:-._~$"},
      {"100%", "100%25"},
  };
  for (const auto& c : cases) EXPECT_EQ(TQuarvestApi::EncodeName(c.In), c.Out) << c.In;
  EXPECT_EQ(TQuarvestApiThread::CleanName("  Homo__sapiens_x  "), "Homo sapiens x");
  EXPECT_EQ(TQuarvestApiThread::CleanName("a _  _b"), "a b");
}

TEST_F(QuarvestClient, NameSearchRequestsTheCleanedNameAndReadsEveryRankForm) {
  server.Serve("api/names/Homo%20sapiens%20x", Fixture("names_three.json"));
  auto t = std::make_unique<TQuarvestApiThread>();
  t->SetNameSearch("Homo__sapiens_x");
  t = Run(std::move(t));
  EXPECT_EQ(Paths(), std::vector<std::string>{"/api/names/Homo%20sapiens%20x"});
  ASSERT_TRUE(t->IsSuccess) << t->ErrorMsg;
  EXPECT_EQ(t->Query, "Homo sapiens x");
  ASSERT_EQ(t->Results->size(), 3u);
  const TQuarvestTaxonList& r = *t->Results;
  EXPECT_EQ(r[0]->NcbiId, 9606);
  EXPECT_EQ(r[0]->Synonym, "human");
  EXPECT_EQ(r[0]->Rank, "species");
  EXPECT_EQ(r[1]->Rank, "subspecies") << "taken from rank/this/name";
  EXPECT_EQ(r[2]->Rank, "unknown");
  EXPECT_EQ(r[2]->ScientificName, "Homo sapiens subsp. 'Denisova'");
}

TEST_F(QuarvestClient, NameSearchReplies) {
  const struct {
    const char* Reply;
    int Status;
    size_t Taxa;
    const char* Error;
  } cases[] = {
      {R"({"ncbi_id": 9606, "scientific_name": "Homo sapiens"})", 200, 1, ""},
      {"[]", 200, 0, "Failed to parse the name search response"},
      {"\"Homo\"", 200, 0, "Failed to parse the name search response"},
      {R"({"error": {"message": "no taxon matches"}})", 200, 0, "no taxon matches"},
      {R"([{"ncbi_id": 9606}])", 200, 0, "Error parsing scientific_name from name response"},
      {R"([{"ncbi_id": "9606", "scientific_name": "Homo sapiens"}])", 200, 0,
       "Error parsing ncbi_id from name response"},
      {"[{\"ncbi_id\": 96", 200, 0, "the reply is not valid JSON"},
      {"gone", 500, 0, "HTTP status 500"},
      {nullptr, 404, 0, "HTTP status 404"},
  };
  for (const auto& c : cases) {
    server.Reset();
    if (c.Reply) server.Serve("api/names/Homo", c.Reply);
    if (c.Status != 200 && c.Reply) server.Status("api/names/Homo", c.Status);
    std::string error;
    const auto list = NameSearch("Homo", error);
    EXPECT_EQ(list ? list->size() : 0u, c.Taxa) << (c.Reply ? c.Reply : "404");
    EXPECT_EQ(list == nullptr, c.Taxa == 0);
    EXPECT_EQ(error, c.Error) << (c.Reply ? c.Reply : "404");
  }
}

TEST_F(QuarvestClient, IdSearches) {
  server.Serve("api/taxon/9606", Fixture("taxon_9606.json"));
  server.Serve("api/taxon/1", "[]");
  server.Serve("api/taxon/2", R"({"ncbi_id": 2})");
  auto t = std::make_unique<TQuarvestApiThread>();
  t->SetIdSearch(" 9606 ");
  t = Run(std::move(t));
  EXPECT_EQ(t->Query, "9606");
  ASSERT_TRUE(t->IsSuccess) << t->ErrorMsg;
  ASSERT_EQ(t->Results->size(), 1u);
  EXPECT_EQ((*t->Results)[0]->ScientificName, "Homo sapiens");
  EXPECT_EQ(Paths(), std::vector<std::string>{"/api/taxon/9606"});

  std::string error;
  EXPECT_EQ(NcbiIdSearch(1, error), nullptr);
  EXPECT_EQ(error, "unexpected JSONType");
  EXPECT_EQ(NcbiIdSearch(2, error), nullptr);
  EXPECT_EQ(error, "Error parsing scientific_name from response");

  auto bad = std::make_unique<TQuarvestApiThread>();
  bad->SetIdSearch("96x");
  bad = Run(std::move(bad));
  EXPECT_FALSE(bad->IsSuccess);
  EXPECT_EQ(bad->ErrorMsg, "\"96x\" is an invalid integer");
  EXPECT_EQ(Paths().size(), 3u) << "no request for a text that is no number";

  auto odd = std::make_unique<TQuarvestApiThread>();
  odd->RequestType = "ancestor_search";
  odd = Run(std::move(odd));
  EXPECT_EQ(odd->ErrorMsg, "invalid request type: ancestor_search");
}

class QuarvestMrca : public QuarvestClient {
 protected:
  void SetUp() override {
    QuarvestClient::SetUp();
    human.NcbiId = 9606;
    chimp.NcbiId = 9598;
    map.AddTaxon(&human);
    map.AddTaxon(&chimp);
  }
  TQuarvestTaxonData human, chimp;
  TQuarvestMap map{12};
  const std::string path = "api/mrca/id/9606+9598/json";
};

TEST_F(QuarvestMrca, AnEstimateWithItsStudies) {
  server.Serve(path, Fixture("mrca_three_studies.json"));
  auto t = std::make_unique<TQuarvestApiThread>();
  t->SetMrcaSearch(map);
  t = Run(std::move(t));
  EXPECT_EQ(Paths(), std::vector<std::string>{"/" + path});
  ASSERT_TRUE(t->IsSuccess) << t->ErrorMsg;
  EXPECT_EQ(map.Age, 0) << "the asking map is left alone; the thread fills its own copy";
  const TQuarvestMap& m = *t->Map;
  EXPECT_EQ(m.NodeId, 12);
  EXPECT_DOUBLE_EQ(m.Age, 8.2);
  EXPECT_DOUBLE_EQ(m.CiLow, 7.5);
  EXPECT_DOUBLE_EQ(m.CiHigh, 9.3);
  EXPECT_EQ(m.MrcaId, 207598);
  // The study with the age "-1" and the one without a title are dropped.
  ASSERT_EQ(m.StudyCount(), 3);
  EXPECT_EQ(m.GetStudy(0)->FirstAuthor, "Ostrander");
  EXPECT_DOUBLE_EQ(m.GetStudy(0)->AgeEstimate, 8.6);
  EXPECT_EQ(m.GetStudy(0)->PubYear, 2011);
  EXPECT_EQ(m.GetStudy(0)->TreeCount, 3);
  EXPECT_EQ(m.GetStudy(1)->FirstAuthor, "Harrowgate");
  EXPECT_EQ(m.GetStudy(2)->Title, "Mitogenomes and the ape radiation");
}

TEST_F(QuarvestMrca, FailuresKeepWhatWasReadBeforeThem) {
  const struct {
    const char* Reply;
    const char* Error;
    double CiLow, CiHigh, Age;
  } cases[] = {
      {R"({"precomputed_ci_high": 9.3, "precomputed_age": 8.2, "taxon_id": 1})", "Error parsing low CI", -1,
       -1, 0},
      {R"({"precomputed_ci_low": 7.5, "precomputed_age": 8.2, "taxon_id": 1})", "Error parsing high CI", 7.5,
       -1, 0},
      {R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3, "taxon_id": 1})",
       "Error parsing precomputed_age", 7.5, 9.3, 0},
      {R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3, "precomputed_age": "8.2", "taxon_id": 1})",
       "Error parsing precomputed_age", 7.5, 9.3, 0},
      {R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3, "precomputed_age": 8.2})",
       "missing mrca_id", 7.5, 9.3, 8.2},
      {R"({"error": {"message": "taxa not found"}})", "Error parsing age response: taxa not found", -1, -1,
       0},
      {R"({"error": "too few taxa"})", "Error parsing age response: too few taxa", -1, -1, 0},
      {"{\"precomputed_ci_low\": 7.", "the reply is not valid JSON", -1, -1, 0},
  };
  for (const auto& c : cases) {
    server.Serve(path, c.Reply);
    TQuarvestMap m(3);
    m.AddTaxon(&human);
    m.AddTaxon(&chimp);
    std::string error;
    EXPECT_FALSE(MrcaTimeSearch(m, error)) << c.Reply;
    EXPECT_EQ(error, c.Error) << c.Reply;
    EXPECT_DOUBLE_EQ(m.CiLow, c.CiLow) << c.Reply;
    EXPECT_DOUBLE_EQ(m.CiHigh, c.CiHigh) << c.Reply;
    EXPECT_DOUBLE_EQ(m.Age, c.Age) << c.Reply;
  }

  auto unknown = std::make_unique<TQuarvestApiThread>();
  server.Serve(path, "x");
  server.Status(path, 500);
  unknown->SetMrcaSearch(map);
  unknown = Run(std::move(unknown));
  EXPECT_EQ(unknown->ErrorMsg, "HTTP status 500");
}

TEST_F(QuarvestMrca, TheTransportRefusesSlowRepliesHttpRedirectsAndAMissingAddress) {
  server.Serve(path, Fixture("mrca_three_studies.json"));
  server.Delay(path, 3);
  setenv("KEST_QUARVEST_TIMEOUT", "1", 1);
  std::string error;
  EXPECT_FALSE(MrcaTimeSearch(map, error));
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
  unsetenv("KEST_QUARVEST_TIMEOUT");

  server.Reset();
  server.Serve("api/plain", Fixture("mrca_three_studies.json"));
  server.Redirect(path, "http://127.0.0.1:" + server.Url.substr(server.Url.rfind(':') + 1) + "api/plain");
  EXPECT_FALSE(MrcaTimeSearch(map, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(map.Age, 0);
  EXPECT_EQ(Paths(), std::vector<std::string>{"/" + path}) << "the http address is never asked";

  unsetenv("KEST_QUARVEST_API_BASE");
  EXPECT_FALSE(MrcaTimeSearch(map, error));
  EXPECT_EQ(error, "The Quarvest address is not set (setting KEST_QUARVEST_API_BASE)");
}

TEST(QuarvestMapText, TipNamesThatWouldChangeTheCommandGiveNoText) {
  const struct {
    const char* First;
    const char* Last;
    const char* Unsafe;
  } cases[] = {{"Pan troglodytes", "Gorilla gorilla", ""},
               {"Pan 'x'", "Gorilla gorilla", "Pan 'x'"},
               {"Pan", "G;orilla", "G;orilla"},
               {"Pan", "TaxonB=Homo", "TaxonB=Homo"}};
  for (const auto& c : cases) {
    TQuarvestTaxonData a, b;
    a.OtuName = c.First;
    b.OtuName = c.Last;
    TQuarvestMap m(4);
    m.AddTaxon(&a);
    m.AddTaxon(&b);
    m.CalibrationType = qcFixedTime;
    m.Age = 8.2;
    EXPECT_EQ(m.UnsafeTipName(), c.Unsafe);
    EXPECT_EQ(m.CalibrationText().empty(), *c.Unsafe != 0) << c.Last;
  }
}

}  // namespace
}  // namespace kest
