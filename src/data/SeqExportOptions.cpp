/*
 * Turns a format code into the flags the writer tests, rewriting them all together so that at most
 * one is true.
 */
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

}  // namespace kest
