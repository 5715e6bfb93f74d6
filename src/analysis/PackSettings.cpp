/*
 * Wraps the list lookup and the text conversions used to read settings, and draws random seeds
 * from one generator per thread.
 */
#include "analysis/PackSettings.h"

#include <random>

#include "core/PascalRtl.h"

namespace kest {

bool SettingValue(const TStringList& settings, const char* name, std::string& value) {
  const int i = settings.IndexOfName(name);
  if (i < 0) return false;
  value = settings.ValueFromIndex(i);
  return true;
}

int SettingInt(const std::string& text) {
  return StrToIntDef(Trim(text), -1);
}

double SettingFloat(const std::string& text) {
  return StrToFloatDef(Trim(text), -1.0);
}

// n must be at least 1, since the draw runs from 0 to n - 1; n = 1 can only give 0.
int RandomSeedBelow(int n) {
  thread_local std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, n - 1)(gen);
}

}  // namespace kest
