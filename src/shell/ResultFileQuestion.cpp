/*
 * Turns a title and extension into a proposed path, asks for the file, settles the name that will
 * be written and only then hands it back.
 */
#include "shell/ResultFileQuestion.h"

#include <filesystem>

#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "shell/RememberedFolder.h"

namespace kest {

namespace {

bool IsResultExtension(const std::string& ext) {
  for (const char* known : {".txt", ".csv", ".xls", ".xlsx", ".ods", ".fas", ".kst"})
    if (SameText(ext, known)) return true;
  return false;
}

}  // namespace

bool AskResultFileName(const std::string& title, const std::string& ext, std::string& fileName,
                       const std::string& folder) {
  std::string given = Trim(title);
  // Only the listed extensions are cut: "Table.csv" becomes "Table", while "Run 1.5" keeps its
  // ".5".
  if (IsResultExtension(ExtractFileExt(given))) given = Trim(ChangeFileExt(given, ""));
  const std::string base = given.empty() ? std::string("Result") : SanitizeFileName(given);
  TSaveFileQuestion q;
  q.FileName = (folder.empty() ? RememberedFolder() : IncludeTrailingPathDelimiter(folder)) + base + ext;
  // substr(1) drops the leading dot, so ".csv" gives the filter "CSV files" with "*.csv".
  if (!ext.empty()) q.Filters = {{UpperCase(ext.substr(1)) + " files", "*" + ext}};
  q.Filters.emplace_back("All files", "*");
  std::string chosen;
  if (!AskSaveFile(q, chosen)) return false;
  // The writers give the file its format's extension: the question is about the name really written.
  if (!ext.empty() && !SameText(ExtractFileExt(chosen), ext)) {
    // Choosing "a.txt" for ".csv" yields "a.csv", a name the user did not pick in the save
    // question, so its existence is checked here.
    chosen = ChangeFileExt(chosen, ext);
    std::error_code ec;
    if (std::filesystem::exists(chosen, ec) &&
        UI().MessageDlg("", "The specified file already exists. Shall we overwrite it?", mtWarning,
                        {mbYes, mbNo}, mbNo) != mrYes)
      return false;
  }
  // fileName and the remembered folder change only past both refusals.
  fileName = chosen;
  SetRememberedFolder(ExtractFilePath(chosen));
  return true;
}

}  // namespace kest
