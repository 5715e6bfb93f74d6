#pragma once
// The client of the divergence-time service: name and NCBI-identifier searches for taxa, and the age of the
// most recent common ancestor of a node's mapped taxa with the studies behind it. One TQuarvestApi serves
// one request; TQuarvestApiThread runs one request off the GUI thread.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/KESTThread.h"
#include "external/QuarvestMap.h"

namespace kest {

using TQuarvestTaxonList = std::vector<std::unique_ptr<TQuarvestTaxonData>>;

// The service's base address (KEST_QUARVEST_API_BASE) without a trailing "/"; there is no built-in host.
std::string QuarvestApiBase();
// Seconds a request may take (KEST_QUARVEST_TIMEOUT, default 30).
long QuarvestTimeoutSeconds();
constexpr std::size_t kQuarvestMaxReplyBytes = 4 * 1024 * 1024;

class TQuarvestApi {
 public:
  // Each raises EKestError with the message the user sees.
  TQuarvestTaxonList NameSearch(const std::string& name);
  std::unique_ptr<TQuarvestTaxonData> IdSearch(int32_t id);
  void MrcaSearch(TQuarvestMap& map);

  static bool ParseNameResponse(const std::string& text, TQuarvestTaxonList& list);
  static void ParseIdResponse(const std::string& text, TQuarvestTaxonData& taxon);
  static void ParseTaxon(const nlohmann::json& j, TQuarvestTaxonData& taxon, const char* missingNameMsg);
  // Values are stored as they are read: a failure leaves those read before it.
  static void ParseMrcaResponse(const std::string& text, TQuarvestMap& map);
  static bool ParseStudy(const nlohmann::json& j, TQuarvestStudyData& study);
  // The name as one path segment: percent sequences decoded, then everything but letters, digits and
  // - . _ ~ ! $ ' ( ) * + , @ : encoded ("/", "&", "=" and ";" too, so a name cannot reshape the request).
  static std::string EncodeName(const std::string& name);
  static std::string MrcaPath(const TQuarvestMap& map);

 private:
  std::string Get(const std::string& path);
};

// The unit's one-request helpers: nullptr or false with the message on failure.
std::unique_ptr<TQuarvestTaxonList> NameSearch(const std::string& name, std::string& error);
std::unique_ptr<TQuarvestTaxonData> NcbiIdSearch(int32_t id, std::string& error);
bool MrcaTimeSearch(TQuarvestMap& map, std::string& error);

class TQuarvestApiThread : public TKESTThread {
 public:
  std::string ErrorMsg;
  bool IsSuccess = false;
  // Name and identifier searches; the termination handler takes it.
  std::unique_ptr<TQuarvestTaxonList> Results;
  // The MRCA search works on its own copy, so the asking window's map is untouched until the handler
  // takes the values.
  std::unique_ptr<TQuarvestMap> Map;
  std::string Query;
  std::string RequestType;

  void SetNameSearch(const std::string& name);
  void SetIdSearch(const std::string& text);
  void SetMrcaSearch(const TQuarvestMap& map);
  static std::string CleanName(const std::string& text);

 protected:
  void Execute() override;
};

}  // namespace kest
