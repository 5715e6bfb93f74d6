/*
 * Connects commands that need a window with the factories registered for it. Registration puts a
 * factory into a shared slot and, except for shared windows, returns the old one. An open call
 * copies the factory out, then runs the copy, so no mutex of this file is held while window code
 * runs. A missing factory leads to a message and false, to a plainer window, or to nothing,
 * depending on the kind of window.
 */
#include "shell/WindowFactories.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "core/KestErrors.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "shell/HookSlot.h"

namespace kest {

namespace {

// Guards the factory arrays, FToolFactories further down included, and the shared-window map; the
// hook slots are used without it. It is not recursive, so a factory must not be called while it is
// held.
std::mutex FMutex;
std::array<TFileWindowFactory, fwFileWindowKindCount> FFileFactories;
std::map<std::string, TSharedWindowFactory> FSharedFactories;
THookSlot<TStringListEditorFactory> FStringListEditor;
THookSlot<TTextEditorHooks> FTextEditorHooks;
THookSlot<TWriteOutputPrompt> FWriteOutputPrompt;
std::array<TDataWindowFactory, adoRoleCount> FDataWindowFactories;

TTextEditorHooks TextEditorHooks() {
  return FTextEditorHooks.Get();
}

bool IsSharedWindowName(const std::string& name) {
  for (const char* n : kSharedWindowNames)
    if (name == n) return true;
  return false;
}

}  // namespace

TFileWindowFactory RegisterFileWindowFactory(TFileWindowKind kind, TFileWindowFactory factory) {
  std::lock_guard<std::mutex> lock(FMutex);
  // at() throws std::out_of_range for a kind past the array, the count value included; after the
  // swap the parameter holds the previous factory.
  std::swap(FFileFactories.at(kind), factory);
  return factory;
}

bool HasFileWindowFactory(TFileWindowKind kind) {
  std::lock_guard<std::mutex> lock(FMutex);
  return static_cast<bool>(FFileFactories.at(kind));
}

std::string FileWindowName(TFileWindowKind kind) {
  switch (kind) {
    case fwNewickTree:
    case fwTreeSession:
      return "tree explorer";
    case fwAlignmentSession:
    case fwAlignmentEditor:
      return "alignment editor";
    case fwTextEditor:
      return "text editor";
    case fwTraceEditor:
      return "trace editor";
    // Listed so that the switch names every enumerator; it and a value outside the enumeration get
    // "window".
    case fwFileWindowKindCount:
      break;
  }
  return "window";
}

bool OpenInFileWindow(TFileWindowKind kind, const std::string& fileName) {
  TFileWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Copied under the lock and run after it, so the factory may itself register or open windows.
    factory = FFileFactories.at(kind);
  }
  if (!factory) {
    UI().ShowMessage("The " + FileWindowName(kind) + " is not available in this build, so " + fileName +
                     " cannot be opened.");
    return false;
  }
  return factory(fileName);
}

void RegisterSharedWindowFactory(const std::string& windowClass, TSharedWindowFactory factory) {
  // The name is checked first, so a misspelt one raises even with an empty factory, and the map
  // only holds keys that CreateSharedWindows will look up.
  if (!IsSharedWindowName(windowClass))
    throw EKestError("Application Error: " + windowClass + " is not a shared window");
  std::lock_guard<std::mutex> lock(FMutex);
  if (factory)
    FSharedFactories[windowClass] = std::move(factory);
  else
    FSharedFactories.erase(windowClass);
}

std::vector<std::string> CreateSharedWindows() {
  std::vector<std::pair<std::string, TSharedWindowFactory>> todo;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Walking the name list, not the map, gives the start-up order: the map would sort
    // "TAlignmentDataTypeDlg" ahead of "TImageForm". Names without a factory are skipped.
    for (const char* name : kSharedWindowNames) {
      auto it = FSharedFactories.find(name);
      if (it != FSharedFactories.end()) todo.emplace_back(name, it->second);
    }
  }
  std::vector<std::string> created;
  for (auto& [name, factory] : todo) {
    factory();
    created.push_back(name);
  }
  return created;
}

TStringListEditorFactory RegisterStringListEditorFactory(TStringListEditorFactory factory) {
  return FStringListEditor.Set(std::move(factory));
}

bool OpenStringListInEditor(const TStringList* lines, const std::string& caption, bool modified) {
  // Null is refused before the factory is looked up, since the lines are passed on by reference.
  if (!lines) throw EKestError("Application error: trying to open nil TStrings");
  const TStringListEditorFactory factory = FStringListEditor.Get();
  if (!factory) {
    UI().ShowMessage("The text editor is not available in this build, so " + caption + " cannot be shown.");
    return false;
  }
  return factory(*lines, caption, modified);
}

TTextEditorHooks RegisterTextEditorHooks(TTextEditorHooks hooks) {
  return FTextEditorHooks.Set(std::move(hooks));
}

bool HasTextEditor() {
  // OpenFile alone decides; hooks with just StringListIsOpen do not count as an editor.
  return static_cast<bool>(TextEditorHooks().OpenFile);
}

bool OpenFileInEditor(const std::string& fileName, int line, int column) {
  const TTextEditorHooks hooks = TextEditorHooks();
  // The fallback factory takes a name only, so line and column are dropped; if that is missing
  // too, the user gets its message.
  if (!hooks.OpenFile) return OpenInFileWindow(fwTextEditor, fileName);
  return hooks.OpenFile(fileName, line, column);
}

bool StringListIsOpen(const std::string& caption) {
  const TTextEditorHooks hooks = TextEditorHooks();
  return hooks.StringListIsOpen && hooks.StringListIsOpen(caption);
}

TWriteOutputPrompt SetWriteOutputPrompt(TWriteOutputPrompt prompt) {
  return FWriteOutputPrompt.Set(std::move(prompt));
}

TExportType PromptUserWriteOutput(std::string& fileName, bool hideSites, TExportType preferred) {
  const TWriteOutputPrompt prompt = FWriteOutputPrompt.Get();
  // Without a prompt fileName stays as passed in and preferred is ignored.
  return prompt ? prompt(fileName, hideSites, preferred) : EXText;
}

namespace {
THookSlot<TWriteOutputOffer> FWriteOutputOffer;
}  // namespace

TWriteOutputOffer SetWriteOutputOffer(TWriteOutputOffer offer) {
  return FWriteOutputOffer.Set(std::move(offer));
}

void OfferWriteOutputFormat(TExportType kind, bool offered) {
  const TWriteOutputOffer offer = FWriteOutputOffer.Get();
  if (offer) offer(kind, offered);
}

namespace {
std::atomic<int> FWriteOutputSites{0};
}  // namespace

// The number is stored as given, with no range check, and stays until the next set, so a command
// that does not preset it sees the previous choice.
int WriteOutputSiteChoice() {
  return FWriteOutputSites.load();
}

void SetWriteOutputSiteChoice(int choice) {
  FWriteOutputSites = choice;
}

namespace {
THookSlot<TBrowserWindowFactory> FBrowserWindow;
THookSlot<TTreeWindowFactory> FTreeWindow;
}  // namespace

TBrowserWindowFactory RegisterBrowserWindowFactory(TBrowserWindowFactory factory) {
  return FBrowserWindow.Set(std::move(factory));
}

bool OpenHtmlInBrowser(const std::string& html, const std::string& title, int width, int height) {
  const TBrowserWindowFactory factory = FBrowserWindow.Get();
  if (!factory) {
    UI().ShowMessage("The browser window is not available in this build, so " + title + " cannot be shown.");
    return false;
  }
  return factory(html, title, width, height);
}

namespace {
THookSlot<TBrowserResultsFactory> FBrowserResults;
}  // namespace

TBrowserResultsFactory RegisterBrowserResultsFactory(TBrowserResultsFactory factory) {
  return FBrowserResults.Set(std::move(factory));
}

bool OpenResultsInBrowser(TBrowserResultsPage& page) {
  const TBrowserResultsFactory factory = FBrowserResults.Get();
  // The fallback reads just the text, title and size: Exporter, Summary and Texts remain in page,
  // and Form is not set.
  if (!factory) return OpenHtmlInBrowser(page.Html, page.Title, page.Width, page.Height);
  return factory(page);
}

TTreeWindowFactory RegisterTreeWindowFactory(TTreeWindowFactory factory) {
  return FTreeWindow.Set(std::move(factory));
}

bool OpenTreeListInWindow(std::shared_ptr<TTreeList> trees, const std::string& fileName) {
  const TTreeWindowFactory factory = FTreeWindow.Get();
  if (!factory) {
    UI().ShowMessage("The tree explorer is not available in this build, so " + fileName +
                     " cannot be shown.");
    return false;
  }
  return factory(std::move(trees), fileName);
}

TDataWindowFactory RegisterDataWindowFactory(TActiveDataObjectRole role, TDataWindowFactory factory) {
  std::lock_guard<std::mutex> lock(FMutex);
  std::swap(FDataWindowFactories.at(role), factory);
  return factory;
}

void CreateDataWindow(TActiveDataObjectRole role) {
  TDataWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    factory = FDataWindowFactories.at(role);
  }
  // factory() runs with the mutex released, and its result is handed over under the role; without
  // a factory the role's present object stays.
  if (factory) ActiveData().SetObject(role, factory());
}

namespace {
std::array<TToolWindowFactory, twToolWindowKindCount> FToolFactories;
}  // namespace

TToolWindowFactory RegisterToolWindowFactory(TToolWindowKind kind, TToolWindowFactory factory) {
  std::lock_guard<std::mutex> lock(FMutex);
  return std::exchange(FToolFactories.at(kind), std::move(factory));
}

bool HasToolWindowFactory(TToolWindowKind kind) {
  std::lock_guard<std::mutex> lock(FMutex);
  return static_cast<bool>(FToolFactories.at(kind));
}

std::string ToolWindowName(TToolWindowKind kind) {
  switch (kind) {
    // Both kinds lead to the alignment editor, so a message names the same window for either.
    case twBuildAlignment:
    case twAlignmentSession:
      return "alignment editor";
    case twTraceEditor:
      return "trace editor";
    case twTreeInput:
      return "tree input window";
    case twWorkflowTools:
      return "workflow window";
    case twWebTools:
      return "web tools window";
    case twPrinterSetup:
      return "printer set-up";
    case twToolWindowKindCount:
      break;
  }
  return "window";
}

bool OpenToolWindow(TToolWindowKind kind) {
  TToolWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // An empty entry is copied as an empty function, which the test below turns into a message.
    factory = FToolFactories.at(kind);
  }
  if (!factory) {
    UI().ShowMessage("The " + ToolWindowName(kind) + " is not available in this build.");
    return false;
  }
  return factory();
}

}  // namespace kest
