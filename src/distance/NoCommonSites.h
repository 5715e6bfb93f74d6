#pragma once
#include <string>

namespace kest {

// The help topic of every error that finds no common sites.
constexpr int kHelpNoCommonSites = 4511;

// head, then the advice on the two deletion options that every such error gives.
std::string NoCommonSitesMessage(const std::string& head);

}  // namespace kest
