#include "data/SeqExportOptions.h"

namespace kest {

void TSeqExportOptions::SetExportFormat(uint8_t code) {
  if (code == ExportFormat) return;
  ExportFormat = code;
  IsNexus = code == sefNexusPaup4 || code == sefNexus;
  IsNexusPaup3 = code == sefNexusPaup3;
  IsKest = code == sefKest;
  IsFasta = code == sefFasta;
  IsPhylip = code == sefPhylip;
  IsXls = code == sefXls;
  IsXlsx = code == sefXlsx;
  IsOds = code == sefOds;
  IsCsv = code == sefCsv;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace kest
