#include "data/SeqExportOptions.h"

namespace kest {

void TSeqExportOptions::SetFormat(uint8_t format) {
  FFormat = format;
  IsNexusPaup4 = format == sefNexusPaup4;
  IsNexusPaup3 = format == sefNexusPaup3;
  IsKest = format == sefKest;
  IsFasta = format == sefFasta;
  IsPhylip = format == sefPhylip;
  IsXls = format == sefXls;
  IsXlsx = format == sefXlsx;
  IsOds = format == sefOds;
  IsCsv = format == sefCsv;
}

}  // namespace kest
