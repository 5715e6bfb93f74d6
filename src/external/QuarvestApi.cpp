/*
 * Asks a web service about taxa and turns its JSON replies into taxon records, or into an age,
 * interval and study list on a TQuarvestMap. A search builds a path, Get fetches it, and a static
 * parser fills the records, so the parsers can run on plain text without a connection. Inside
 * TQuarvestApi most failures are raised as EKestError; the free functions turn exceptions into an
 * error string. TQuarvestApiThread needs one of its Set methods called before it starts, because
 * Execute picks the search by RequestType and leaves the outcome in IsSuccess, ErrorMsg, Results
 * and Map.
 */
#include "external/QuarvestApi.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/VersionInfo.h"
#include "external/HttpClient.h"

namespace kest {

using nlohmann::json;

namespace {

// Gives -1 for anything but a hex digit, which PercentDecoded uses to tell a real escape from a
// stray "%".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass: "%2Fa" becomes "/a", while "%2541" becomes "%41" and is not decoded
// again. A "%" without two hex digits after it, as in "100%", is kept as it stands.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A value that is not an object and an object without the key both give nullptr, so callers can
// probe a reply of any shape. The pointer refers into j and is good only while j lives.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// A member of the wrong type, JSON null included, counts as missing.
const json* StringMember(const json& j, const char* key) {
  const json* m = Member(j, key);
  return m && m->is_string() ? m : nullptr;
}

const json* NumberMember(const json& j, const char* key) {
  const json* m = Member(j, key);
  return m && m->is_number() ? m : nullptr;
}

// Integers of the reply that do not fit 32 bits are refused rather than wrapped.
int32_t AsInt32(const json& v, const char* msg) {
  // A double holds every 32-bit integer exactly, so the range and whole-number tests lose nothing:
  // 9606 and 9606.0 pass, 9606.5 and 3000000000 raise msg.
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0 || d != std::floor(d)) throw EKestError(msg);
  return static_cast<int32_t>(d);
}

json ParseJson(const std::string& text) {
  // The false argument makes the parser return a discarded value instead of throwing its own
  // exception, so the user gets the message below.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw EKestError("the reply is not valid JSON");
  return j;
}

}  // namespace

// Request paths begin with "/", so the trailing slashes are stripped to keep the joined address
// from holding "//".
std::string QuarvestApiBase() {
  std::string base = SettingOr("KEST_QUARVEST_API_BASE", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

long QuarvestTimeoutSeconds() {
  int32_t seconds = 0;
  // Text that is no integer, zero and negative numbers all fall back to 30, so a bad setting
  // cannot give a request a zero or negative time limit.
  return TryStrToInt(SettingOr("KEST_QUARVEST_TIMEOUT", "30"), seconds) && seconds > 0 ? seconds : 30;
}

// Decoding first keeps a name that is already encoded from being encoded twice: "Homo%20sapiens"
// and "Homo sapiens" both give "Homo%20sapiens", not "Homo%2520sapiens".
std::string TQuarvestApi::EncodeName(const std::string& name) {
  static const std::string kept = "-._~!$'()*+,@:";
  std::string out;
  for (const char ch : PercentDecoded(name)) {
    // Bytes above 127 are negative where char is signed, and c >> 4 would then index before the
    // hex table. As unsigned, the UTF-8 bytes C3 A9 give "%C3%A9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        kept.find(ch) != std::string::npos)
      out += ch;
    else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Joins the identifiers in map order, so taxa 9606 and 9598 give "/mrca/id/9606+9598/json". A
// taxon that is in the map twice is listed twice.
std::string TQuarvestApi::MrcaPath(const TQuarvestMap& map) {
  std::string ids;
  for (int i = 0; i < map.TaxaCount(); ++i) {
    if (i > 0) ids += "+";
    ids += map.GetTaxon(i)->IdText();
  }
  return "/mrca/id/" + ids + "/json";
}

std::string TQuarvestApi::Get(const std::string& path) {
  const std::string base = QuarvestApiBase();
  if (base.empty()) throw EKestError("The Quarvest address is not set (setting KEST_QUARVEST_API_BASE)");
  THttpRequest request;
  request.Url = base + path;
  request.TimeoutSeconds = QuarvestTimeoutSeconds();
  request.MaxReplyBytes = kQuarvestMaxReplyBytes;
  const THttpReply reply = HttpRequest(request);
  // Ok tells whether the exchange itself worked; the status is looked at only after that. Any
  // status but 200 is refused, other 2xx codes included.
  if (!reply.Ok) throw EKestError(reply.Error);
  if (reply.Status != 200) throw EKestError("HTTP status " + std::to_string(reply.Status));
  return reply.Body;
}

void TQuarvestApi::ParseTaxon(const json& j, TQuarvestTaxonData& taxon, const char* missingNameMsg) {
  // The error object is looked for first, since a reply that carries one may lack ncbi_id and
  // would otherwise be reported as a parsing error instead of with the service's own message.
  if (const json* error = Member(j, "error"); error && error->is_object()) {
    const json* msg = StringMember(*error, "message");
    throw EKestError(msg ? msg->get<std::string>() : std::string("the service returned an error"));
  }
  const json* id = NumberMember(j, "ncbi_id");
  if (!id) throw EKestError("Error parsing ncbi_id from name response");
  taxon.NcbiId = AsInt32(*id, "Error parsing ncbi_id from name response");
  const json* name = StringMember(j, "scientific_name");
  if (!name) throw EKestError(missingNameMsg);
  taxon.ScientificName = name->get<std::string>();
  // Synonym and rank are optional. The rank comes from "taxonomic_rank", else from the nested
  // rank.this.name, and with neither the record keeps the value it had, "unknown" for a new one.
  if (const json* syn = StringMember(j, "c_syn_name")) taxon.Synonym = syn->get<std::string>();
  if (const json* rank = StringMember(j, "taxonomic_rank")) {
    taxon.Rank = rank->get<std::string>();
  } else if (const json* r = Member(j, "rank"); r && r->is_object()) {
    if (const json* self = Member(*r, "this"); self && self->is_object())
      if (const json* n = StringMember(*self, "name")) taxon.Rank = n->get<std::string>();
  }
}

// Accepts an array of taxa or a single taxon object. One bad element raises and ends the whole
// parse; an empty array or a bare string or number adds nothing, so an empty list gives false.
bool TQuarvestApi::ParseNameResponse(const std::string& text, TQuarvestTaxonList& list) {
  const json j = ParseJson(text);
  const auto one = [&list](const json& element) {
    auto taxon = std::make_unique<TQuarvestTaxonData>();
    ParseTaxon(element, *taxon, "Error parsing scientific_name from name response");
    list.push_back(std::move(taxon));
  };
  if (j.is_array())
    for (const json& element : j) one(element);
  else if (j.is_object())
    one(j);
  return !list.empty();
}

void TQuarvestApi::ParseIdResponse(const std::string& text, TQuarvestTaxonData& taxon) {
  const json j = ParseJson(text);
  if (!j.is_object()) throw EKestError("unexpected JSONType");
  ParseTaxon(j, taxon, "Error parsing scientific_name from response");
}

// A study that lacks a field or holds an unusable number gives false instead of raising, so that
// one bad study does not cost the user the whole age reply. The age arrives as text, unlike the
// year and tree count.
bool TQuarvestApi::ParseStudy(const json& j, TQuarvestStudyData& study) {
  const json* author = StringMember(j, "first_author");
  const json* title = StringMember(j, "title");
  const json* year = NumberMember(j, "pub_year");
  const json* trees = NumberMember(j, "tree_count");
  const json* age = StringMember(j, "age_estimate");
  if (!author || !title || !year || !trees || !age) return false;
  Extended value = 0;
  if (!TryStrToFloat(Trim(age->get<std::string>()), value)) return false;
  try {
    study.FirstAuthor = author->get<std::string>();
    study.Title = title->get<std::string>();
    study.PubYear = AsInt32(*year, "pub_year");
    study.TreeCount = AsInt32(*trees, "tree_count");
  } catch (const EKestError&) {
    return false;
  }
  study.AgeEstimate = value;
  return true;
}

void TQuarvestApi::ParseMrcaResponse(const std::string& text, TQuarvestMap& map) {
  const json j = ParseJson(text);
  if (const json* error = Member(j, "error")) {
    if (error->is_object()) {
      const json* msg = StringMember(*error, "message");
      throw EKestError("Error parsing age response: " + (msg ? msg->get<std::string>() : std::string()));
    }
    if (error->is_string()) throw EKestError("Error parsing age response: " + error->get<std::string>());
  }
  // The interval, age and taxon_id are required and each absence has its own message. The studies
  // are optional: without a study_data array the map still has its age and the search succeeds.
  const json* low = NumberMember(j, "precomputed_ci_low");
  if (!low) throw EKestError("Error parsing low CI");
  map.CiLow = low->get<double>();
  const json* high = NumberMember(j, "precomputed_ci_high");
  if (!high) throw EKestError("Error parsing high CI");
  map.CiHigh = high->get<double>();
  const json* age = NumberMember(j, "precomputed_age");
  if (!age) throw EKestError("Error parsing precomputed_age");
  map.Age = age->get<double>();
  const json* mrca = NumberMember(j, "taxon_id");
  if (!mrca) throw EKestError("missing mrca_id");
  map.MrcaId = AsInt32(*mrca, "missing mrca_id");
  const json* studies = Member(j, "study_data");
  if (!studies || !studies->is_array()) return;
  for (const json& s : *studies) {
    auto study = std::make_unique<TQuarvestStudyData>();
    // An age of -1 marks a study without a usable estimate, and it is left out. The comparison is
    // made in float, so a double that rounds to -1.0f, such as -1.00000001, is left out too.
    if (ParseStudy(s, *study) && std::fabs(static_cast<float>(study->AgeEstimate) - -1.0f) > 1e-12)
      map.AddStudy(std::move(study));
  }
}

TQuarvestTaxonList TQuarvestApi::NameSearch(const std::string& name) {
  const std::string reply = Get("/names/" + EncodeName(name));
  TQuarvestTaxonList list;
  // A well-formed reply without a taxon, such as "[]", ends here as an error, so a list that is
  // returned holds at least one record.
  if (!ParseNameResponse(reply, list)) throw EKestError("Failed to parse the name search response");
  return list;
}

std::unique_ptr<TQuarvestTaxonData> TQuarvestApi::IdSearch(int32_t id) {
  const std::string reply = Get("/taxon/" + std::to_string(id));
  auto taxon = std::make_unique<TQuarvestTaxonData>();
  ParseIdResponse(reply, *taxon);
  return taxon;
}

void TQuarvestApi::MrcaSearch(TQuarvestMap& map) {
  ParseMrcaResponse(Get(MrcaPath(map)), map);
}

// The exception stops here and its text goes to error, which is left unchanged on success. Callers
// therefore test the returned pointer, not the string.
std::unique_ptr<TQuarvestTaxonList> NameSearch(const std::string& name, std::string& error) {
  try {
    return std::make_unique<TQuarvestTaxonList>(TQuarvestApi().NameSearch(name));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

std::unique_ptr<TQuarvestTaxonData> NcbiIdSearch(int32_t id, std::string& error) {
  try {
    return TQuarvestApi().IdSearch(id);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

bool MrcaTimeSearch(TQuarvestMap& map, std::string& error) {
  try {
    TQuarvestApi().MrcaSearch(map);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// ---- TQuarvestApiThread

std::string TQuarvestApiThread::CleanName(const std::string& text) {
  // Underscores become spaces before the runs of spaces are collapsed, so "Homo__sapiens" gives
  // "Homo sapiens". One replacement may leave pairs behind, four spaces becoming two, hence the
  // loop.
  std::string s = StringReplace(Trim(text), "_", " ", rfReplaceAll);
  while (s.find("  ") != std::string::npos) s = StringReplace(s, "  ", " ", rfReplaceAll);
  return s;
}

void TQuarvestApiThread::SetNameSearch(const std::string& name) {
  RequestType = "name_search";
  Query = CleanName(name);
}

void TQuarvestApiThread::SetIdSearch(const std::string& text) {
  RequestType = "ncbi_id_search";
  Query = Trim(text);
}

// Assign copies the taxon records as well, so the request thread does not read records that belong
// to the tips.
void TQuarvestApiThread::SetMrcaSearch(const TQuarvestMap& map) {
  RequestType = "mrca_time_search";
  Map = std::make_unique<TQuarvestMap>(map.NodeId);
  Map->Assign(map);
}

// Exceptions are caught here and become ErrorMsg, so the termination handler has to look at
// IsSuccess and ErrorMsg alone.
void TQuarvestApiThread::Execute() {
  try {
    std::string error;
    bool mrca = false;
    if (RequestType == "name_search") {
      Results = NameSearch(Query, error);
      IsSuccess = Results && !Results->empty();
    } else if (RequestType == "mrca_time_search") {
      mrca = true;
      if (!Map) throw EKestError("no map to search for");
      IsSuccess = MrcaTimeSearch(*Map, error);
    } else if (RequestType == "ncbi_id_search") {
      // The text is converted here and not in SetIdSearch, so input that is no number is reported
      // like any other failed request.
      const int32_t id = StrToInt(Query);
      if (auto taxon = NcbiIdSearch(id, error)) {
        Results = std::make_unique<TQuarvestTaxonList>();
        Results->push_back(std::move(taxon));
        IsSuccess = true;
      }
    } else {
      throw EKestError("invalid request type: " + RequestType);
    }
    if (!IsSuccess) {
      // The search's own message is preferred; the general text is used only when a search failed
      // without giving one.
      ErrorMsg = error;
      if (ErrorMsg.empty())
        ErrorMsg = mrca ? "Quarvest mrca time searched failed with an unknown error"
                        : "Quarvest name search failed with an unknown error";
    }
  } catch (const std::exception& e) {
    IsSuccess = false;
    ErrorMsg = e.what();
  }
}

}  // namespace kest
