#pragma once
// The caption of a results matrix window and the window that shows it. The caption comes from the
// matrix's caption engine; the window stands in for the shell's browser window.
#include <string>

class QWidget;

namespace kest {

class TD_DisplayMatrix;

// Empty when the matrix has no caption engine. windowCaption: the caption of the window asking.
std::string GenerateMatrixCaption(TD_DisplayMatrix& matrix, const std::string& windowCaption);
// A new 800 x 400 window that shows the HTML without running scripts or following links; it frees itself.
QWidget* ShowCaptionWindow(const std::string& html, QWidget* parent);
// Until the text editor is linked in, lines open in a read-only window titled with their caption; files
// open with the desktop's application for them.
void InstallResultWindowStandIns();
// The page of the chat assistant: the setting "KestAssistant/Address", empty unless someone sets it.
std::string KestAssistantAddress();
// Opens that page in the system browser; false (nothing opened) when it is unset or not a web address.
bool OpenKestAssistant();
// Where old releases can be downloaded: the setting "OldVersions/DownloadAddress", empty by default.
std::string OldVersionDownloadAddress();

}  // namespace kest
