// The workflow engine, its reader of analysis-options text, the designer's graph and the generator, with
// analyses replaced by a launcher that answers at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "core/ErrorReporting.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrorHandler.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "external/Workflow.h"
#include "external/WorkflowElements.h"
#include "external/WorkflowGenerator.h"
#include "external/WorkflowNodes.h"
#include "external/WorkflowOptionsReader.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// An element whose Execute answers as told and may fire its done event.
class TProbe : public TWorkflowInputDataElement {
 public:
  TProbe(std::string name, bool result, bool fires)
      : TWorkflowInputDataElement(std::move(name)), FResult(result), FFires(fires) {}
  // The done event fires inside Execute, before the result is returned, so the engine hears "done"
  // from an element that may still report failure.
  bool Execute() override {
    ++Executed;
    if (FFires) NotifyElementDone();
    return FResult;
  }
  int Executed = 0;

 private:
  bool FResult, FFires;
};

// Fires its done event whatever its result will be, so a failing output shows that the engine goes
// by the returned value and not by the event alone.
class TProbeOutput : public TWorkflowOutputDataElement {
 public:
  TProbeOutput(std::string name, bool result)
      : TWorkflowOutputDataElement(std::move(name)), FResult(result) {}
  bool Execute() override {
    NotifyDone();
    return FResult;
  }

 private:
  bool FResult;
};

// Done is a count rather than a flag, so a run that reported its end twice would be noticed.
struct TRun {
  int Done = 0;
  bool Success = false;
  std::string Messages;
};

// The handler keeps a reference to run, which must therefore exist for as long as the workflow can
// still finish. Trim removes the line break that the message list puts after its last line.
void Watch(TBaseWorkflow& w, TRun& run) {
  w.WorkflowDoneNotify = [&run](TBaseWorkflow& sender) {
    ++run.Done;
    run.Success = sender.IsSuccess;
    run.Messages = Trim(sender.Messages.Text());
  };
}

TEST(WorkflowEngine, ChainMessagesAndOutcomes) {
  struct TCase {
    const char* Name;
    std::function<void(TWorkflow&)> Build;
    bool Success;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"input then output",
       [](TWorkflow& w) {
         w.AddElement(std::make_unique<TProbe>("in", true, true));
         w.AddElement(std::make_unique<TProbeOutput>("out", true));
       },
       true, ""},
      {"no output at the end",
       [](TWorkflow& w) {
         // The output is added and then taken off the element list again, which leaves an input as
         // the last element. The launch still starts; the fault is reported when the run ends.
         w.AddElement(std::make_unique<TProbe>("in", true, true));
         w.AddElement(std::make_unique<TWorkflowOutputDataElement>("x"));
         w.Elements.pop_back();
       },
       false, "invalid workflow - last element is not an output"},
      {"output that fails",
       [](TWorkflow& w) {
         w.AddElement(std::make_unique<TProbe>("in", true, true));
         w.AddElement(std::make_unique<TProbeOutput>("out", false));
       },
       false, "workflow element failed to perform operation"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkflow w;
    c.Build(w);
    TRun run;
    // The handler has to be set before the posted calls run, because the end of the run is
    // reported through it.
    Watch(w, run);
    // Launch only starts the chain. The steps after the first are posted, so the workflow still
    // counts as running here, and RunPostedWorkflowCalls carries it to its end.
    w.Launch(0);
    EXPECT_TRUE(w.IsRunning);
    RunPostedWorkflowCalls();
    EXPECT_EQ(run.Done, 1);
    EXPECT_EQ(run.Success, c.Success);
    EXPECT_EQ(run.Messages, c.Message);
    EXPECT_FALSE(w.IsRunning);
  }
}

TEST(WorkflowEngine, FailuresOutsideTheChain) {
  {
    // The first element fired its done event and then failed: the chain does not go on.
    TWorkflow w;
    w.AddElement(std::make_unique<TProbe>("in", false, true));
    auto* out = new TProbeOutput("out", true);
    w.AddElement(std::unique_ptr<TWorkflowElement>(out));
    TRun run;
    Watch(w, run);
    try {
      w.Launch(0);
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "failed to launch workflow - first workflow element failed");
    }
    // The done event was posted before the failure was known. Running it afterwards must neither
    // continue the chain nor report an end.
    RunPostedWorkflowCalls();
    EXPECT_EQ(run.Done, 0);
    EXPECT_FALSE(w.IsRunning);
  }
  {
    // The input succeeds but does not fire its event, so the workflow is still waiting for element
    // 0. A notification from element 1 then comes from the wrong sender and ends the run with a
    // message instead of advancing it.
    TWorkflow w;
    w.AddElement(std::make_unique<TProbe>("in", true, false));
    w.AddElement(std::make_unique<TProbeOutput>("out", true));
    TRun run;
    Watch(w, run);
    w.Launch(0);
    w.ElementDoneNotify(*w.Element(1));
    RunPostedWorkflowCalls();
    EXPECT_EQ(run.Messages, "ElementDoneNotify called by unexpected sender. This is a bug");
  }
  {
    // An analysis that reported an error ends the run with the error's text.
    TWorkflow w;
    w.AddElement(std::make_unique<TProbe>("in", true, true));
    w.AddElement(std::make_unique<TProbeOutput>("out", true));
    TRun run;
    Watch(w, run);
    // The error handler is shared by the whole process, so older messages are cleared first. The
    // run takes over the text and leaves the handler empty, which keeps the error from ending the
    // next run as well.
    GetErrorHandler().Clear();
    GetErrorHandler().AddMessage("the distances could not be computed", 0);
    w.Launch(0);
    RunPostedWorkflowCalls();
    EXPECT_EQ(run.Messages, "the distances could not be computed");
    EXPECT_FALSE(GetErrorHandler().HasMessages());
  }
  {
    // No handler is set here. Launch accepts that, and the exception comes when the posted calls
    // try to report the end.
    TWorkflow w;
    w.AddElement(std::make_unique<TProbe>("in", true, true));
    w.AddElement(std::make_unique<TProbeOutput>("out", true));
    w.Launch(0);
    EXPECT_THROW(RunPostedWorkflowCalls(), EKestError);  // "missing workflow done notification event"
  }
  // Unlike a plain workflow, the iterator looks for the handler at launch, and does so before it
  // needs its node list, which is null here.
  TWorkflowIterator it(nullptr);
  try {
    it.Launch(0);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "WorkflowDoneNotify procedure not set");
  }
  // An iterator can be neither saved to a file nor loaded from one; both calls throw.
  EXPECT_THROW(it.SaveToFile("x"), EKestError);
  EXPECT_THROW(it.LoadFromFile("x"), EKestError);
}

TEST(WorkflowEngine, DescriptionsAndResultWindows) {
  TProbe e("Tree Search", true, false);
  // A missing list of input numbers and an empty one read the same, so the text can be asked for
  // before any input is linked.
  EXPECT_EQ(e.InputIdsText(), "{}");
  e.InputIds = std::make_unique<TLongintList>();
  EXPECT_EQ(e.InputIdsText(), "{}");
  e.InputIds->Add(1);
  e.InputIds->Add(2);
  e.ID = 3;
  EXPECT_EQ(e.InputIdsText(), "{1 2}");
  EXPECT_EQ(e.GetDescription(), "3. Tree Search {1 2}");
  TWorkflow w;
  w.AddElement(std::make_unique<TProbe>("a", true, false));
  w.Element(0)->ID = 1;
  EXPECT_EQ(w.GetDescription(), "Workflow = 1. a {}");

  // The addresses of two ints serve as window pointers, since registration is a matter of
  // identity. Of the four calls, the repeated one and the null one add nothing, which leaves two.
  int a = 0, b = 0;
  e.RegisterForm(&a);
  e.RegisterForm(&a);
  e.RegisterForm(nullptr);
  e.RegisterForm(&b);
  EXPECT_EQ(e.ResultForms().size(), 2u);
  // The result for b is 1, its place after a; a second removal finds nothing and gives a negative
  // number.
  EXPECT_EQ(e.UnregisterForm(&b), 1);
  EXPECT_LT(e.UnregisterForm(&b), 0);
  // Without a window layer no window is known: pruning drops them.
  EXPECT_FALSE(e.HasResultForms());
}

TEST(WorkflowInput, TheGeneticCodeOfTheOptionsBecomesTheDataCodeHoweverItIsWritten) {
  InstallDataFileOpener();
  const fs::path file = test::MakeTempDir("workflow_code") / "coding.kst";
  // The stream is a temporary, so the file is closed and complete at the end of this statement,
  // before the element opens it.
  std::ofstream(file) << "#kest\n!Format DataType=DNA indel=-;\n!Domain=Data property=Coding CodonStart=1;\n"
                         "#a\nATGTGAAGA\n#b\nATGTGGAGG\n";
  // The options may spell the code with underscores or blanks and in any case; both spellings must
  // end in the table's own name.
  for (const char* written : {"Vertebrate_Mitochondrial", "vertebrate mitochondrial"}) {
    SCOPED_TRACE(written);
    TStringList settings;
    settings.Add(std::string("GeneticCodeTable=") + written);
    TAlignmentInputDataElement element("alignment", &settings, nullptr);
    element.SetFileName(file.string());
    RecordingUI().Clear();
    // The answer has to be queued before Execute, which opens the dialog and returns only once it
    // is closed.
    RecordingUI().QueueAnswer(mrOk);  // the file names no code: the proposed one first
    ASSERT_TRUE(element.Execute());
    ASSERT_NE(D_InputSeqData(), nullptr);
    EXPECT_EQ(D_InputSeqData()->CodeTableName, "Vertebrate Mitochondrial");
    EXPECT_EQ(D_InputSeqData()->CodeTable, CodeTableAt(1));
    EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  }
  // The active data is shared by the process, so it is closed here to keep it from reaching later
  // tests.
  ActiveData().CloseActiveData();
}

TEST(WorkflowReader, TextsAndTheirRequests) {
  struct TCase {
    const char* Name;
    std::string Text;
    // Expected process types in the order of the text. They are compared for failing texts too,
    // because the reader fills the pack section by section: with the settings missing, ppInfer and
    // ppNJ have already been added.
    std::vector<TProcessType> Types;
    bool Coding;
    const char* Error;
  };
  const std::string data = "[ DataSettings ]\ndatatype = nucleotide\ncontainsCodingNuc = True\n";
  // An entry set to false adds nothing, so these lines give two types, not three. The padding
  // around names, equals signs and section titles is ignored; the cases below write the titles
  // without it.
  const std::string njTypes = "[ ProcessTypes ]\nppInfer            = true\nppNJ = true\nppML = false\n";
  const std::string settings = "[ AnalysisSettings ]\nModel/Method = Kimura 2-parameter model\n";
  const std::vector<TCase> cases = {
      {"neighbour joining", "[Kestinfo]\nVersion=1\n" + njTypes + settings + data, {ppInfer, ppNJ}, true, ""},
      {"an unknown name adds nothing",
       "[ProcessTypes]\nppNoSuchThing=true\nppNJ=TRUE\n" + settings + data,
       {ppNJ},
       true,
       ""},
      {"branch-length dating without settings",
       "[ProcessTypes]\nppRizIvozBLens=true\n" + data,
       {ppRizIvozBLens},
       true,
       ""},
      {"coding flag other than True",
       njTypes + settings + "[DataSettings]\ncontainsCodingNuc=yes\n",
       {ppInfer, ppNJ},
       false,
       ""},
      {"coding flag in lower case",
       njTypes + settings + "[DataSettings]\ncontainsCodingNuc=true\n",
       {ppInfer, ppNJ},
       true,
       ""},
      {"tree without settings",
       njTypes + data,
       {ppInfer, ppNJ},
       false,
       "Could not find the entry [AnalysisSettings] in the Kest Analysis Options strings"},
      {"no process types",
       settings + data,
       {},
       false,
       "Could not find the entry [ProcessTypes] in the Kest Analysis Options strings"},
      {"no data settings",
       njTypes + settings,
       {ppInfer, ppNJ},
       false,
       "Could not find entry [DataSettings] in the Kest Analysis Options strings"},
      {"empty", "", {}, false, "analysis settings strings are empty"},
      {"blank", "  \n\t\n", {}, false, "analysis settings strings are empty"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList text;
    text.SetText(c.Text);
    TProcessPack pack;
    // Starts as the opposite of the expected value, so a reader that left the flag untouched would
    // fail the comparison.
    bool coding = !c.Coding;
    std::string error;
    try {
      EXPECT_TRUE(ReadAnalysisOptions(text, pack, coding));
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.Error);
    ASSERT_EQ(pack.Count, static_cast<int>(c.Types.size()));
    for (size_t i = 0; i < c.Types.size(); ++i) EXPECT_EQ(pack.At(static_cast<int>(i)), c.Types[i]);
    if (!*c.Error) {
      EXPECT_EQ(coding, c.Coding);
      // Limited to texts that carry the setting, since branch-length dating may come without an
      // analysis section.
      if (c.Text.find("Model/Method") != std::string::npos) {
        EXPECT_EQ(pack.Settings.Values("Model/Method"), "Kimura 2-parameter model");
      }
    }
  }
}

// The least a tree-building node needs: its data type, its process types and one analysis setting.
const char* kNJOptions =
    "[ DataSettings ]\ndatatype = nucleotide\ncontainsCodingNuc = False\n[ ProcessTypes ]\nppInfer = true\n"
    "ppNJ = true\n[ AnalysisSettings ]\nAnalysis = Phylogeny Reconstruction\n";

// Uses one text for both name arguments of Make. The list keeps the node; the returned pointer is
// for wiring it up and checking it.
template <class T>
T* MakeNode(TGuiNodeList& list, const std::string& name, std::vector<std::string> types) {
  return list.Make<T>(name, name, types);
}

// WriteOptions stands in for the options dialog: it fills the text that the generator later reads.
// Its true result reports that there are options.
TGuiComputeNode* NJNode(TGuiNodeList& list) {
  auto* n = MakeNode<TGuiComputeNode>(list, "Tree Construction (NJ)", {"ppInfer", "ppNJ"});
  n->WriteOptions = [](TStringList& lines) {
    lines.SetText(kNJOptions);
    return true;
  };
  return n;
}

// Pins are looked up by kind and direction, 1 for the output side and 0 for the input side. The
// last check is needed because the connection may be refused without an exception. A failed ASSERT
// leaves this helper but not the test that called it.
void Link(TGuiWorkflowNode& from, TGuiWorkflowNode& to, const std::string& kind) {
  TNodePin* out = from.PinOfKind(kind, 1);
  TNodePin* in = to.PinOfKind(kind, 0);
  ASSERT_TRUE(out && in);
  out->Connect(in);
  ASSERT_EQ(out->Connected, in);
}

// Gives an empty list for an iterator, which is no TWorkflow and so has no elements of its own to
// name.
std::vector<std::string> ClassesOf(const TBaseWorkflow& w) {
  std::vector<std::string> names;
  if (auto* wf = dynamic_cast<const TWorkflow*>(&w))
    for (const auto& e : wf->Elements) names.push_back(e->ClassName());
  return names;
}

TEST(WorkflowGenerator, GraphsAndTheirWorkflows) {
  struct TCase {
    const char* Name;
    std::function<void(TGuiNodeList&)> Build;
    bool Success;
    std::vector<std::string> Classes;
    const char* Log;
  };
  const std::string fasta = test::DataPath("distance/fixture_alignment.fasta").string();
  const std::vector<TCase> cases = {
      {"empty graph",
       [](TGuiNodeList&) {},
       false,
       {},
       "ERROR in GenerateWorkflow: failed to find the workflow starting point"},
      {"input and output only",
       [&](TGuiNodeList& l) {
         MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"})->FileName = fasta;
         MakeNode<TGuiOutputNode>(l, "tree explorer", {"ppTreeExplorer"});
       },
       false,
       {},
       "ERROR in GenerateWorkflow: required operation node not found"},
      {"input, NJ, tree explorer",
       [&](TGuiNodeList& l) {
         auto* in = MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"});
         in->FileName = fasta;
         auto* nj = NJNode(l);
         auto* out = MakeNode<TGuiOutputNode>(l, "tree explorer", {"ppTreeExplorer"});
         Link(*in, *nj, "alignment");
         Link(*nj, *out, "tree");
       },
       true,
       {"TAlignmentInputDataElement", "TWorkflowTreeSearchElement", "TWorkflowOutputTreeElement"},
       ""},
      {"the output node without its link",
       [&](TGuiNodeList& l) {
         // The output node is deliberately left unlinked; the generator still appends its element,
         // so the result equals that of the linked graph.
         auto* in = MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"});
         auto* nj = NJNode(l);
         MakeNode<TGuiOutputNode>(l, "tree explorer", {"ppTreeExplorer"});
         Link(*in, *nj, "alignment");
       },
       true,
       {"TAlignmentInputDataElement", "TWorkflowTreeSearchElement", "TWorkflowOutputTreeElement"},
       ""},
      {"an aligner reads its file itself",
       [&](TGuiNodeList& l) {
         // The first element is the plain input class here, not TAlignmentInputDataElement: the
         // file is handed to the aligner by name instead of being opened as an alignment first.
         auto* in = MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"});
         auto* al = MakeNode<TGuiAlignmentNode>(l, "Align by MUSCLE", {"ppAlign", "ppMuscle"});
         al->WriteOptions = [](TStringList& lines) {
           lines.SetText(
               "[ProcessTypes]\nppAlign=true\nppMuscle=true\n[AnalysisSettings]\nx=1\n[DataSettings]\n"
               "datatype=nucleotide\n");
           return true;
         };
         auto* nj = NJNode(l);
         auto* out = MakeNode<TGuiOutputNode>(l, "tree explorer", {"ppTreeExplorer"});
         Link(*in, *al, "alignment");
         Link(*al, *nj, "alignment");
         Link(*nj, *out, "tree");
       },
       true,
       {"TWorkflowInputDataElement", "TWorkflowAlignmentElement", "TWorkflowTreeSearchElement",
        "TWorkflowOutputTreeElement"},
       ""},
      {"a second alignment node",
       [&](TGuiNodeList& l) {
         // A chain may hold one alignment step. The second such node stands where the generator
         // expects a compute node and is refused as an unknown type.
         auto* in = MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"});
         auto* a1 = MakeNode<TGuiAlignmentNode>(l, "Align by MUSCLE", {"ppAlign", "ppMuscle"});
         auto* a2 = MakeNode<TGuiAlignmentNode>(l, "Align by ClustalW", {"ppAlign", "ppClustalW"});
         for (auto* a : {a1, a2})
           a->WriteOptions = [](TStringList& lines) {
             lines.SetText("[ProcessTypes]\nppAlign=true\n[AnalysisSettings]\nx=1\n[DataSettings]\nd=n\n");
             return true;
           };
         Link(*in, *a1, "alignment");
         Link(*a1, *a2, "alignment");
       },
       false,
       {},
       "ERROR in GenerateWorkflow: unknown workflow node type"},
      {"a compute node without its options",
       [&](TGuiNodeList& l) {
         auto* in = MakeNode<TGuiInputNode>(l, "fasta alignment", {"ppFastaAlignment"});
         // WriteOptions is left unset, so the node has no options text and the reader's own error
         // ends up in the generator's log.
         auto* nj = MakeNode<TGuiComputeNode>(l, "Tree Construction (NJ)", {"ppInfer", "ppNJ"});
         Link(*in, *nj, "alignment");
       },
       false,
       {},
       "ERROR in GenerateWorkflow: analysis settings strings are empty"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGuiNodeList list;
    c.Build(list);
    // This must come before Generate, because the generator reads the options stored in the nodes.
    list.ApplyOperationSettings();
    TGuiWorkflowGenerator generator;
    bool success = !c.Success;
    std::unique_ptr<TBaseWorkflow> w = generator.Generate(success, list);
    // Even a failed generation returns a workflow object, so callers have to look at the success
    // flag and not at the pointer.
    ASSERT_TRUE(w);
    EXPECT_EQ(success, c.Success);
    EXPECT_EQ(Trim(generator.Log.Text()), c.Log);
    if (c.Success) {
      EXPECT_EQ(ClassesOf(*w), c.Classes);
    }
  }
  // Any graph with a folder iterator becomes an iterator.
  TGuiNodeList list;
  // The iterator node stands alone, without operation or output, and generation still succeeds,
  // unlike the plain input graph above.
  MakeNode<TGuiInputIteratorNode>(list, "file iterator", {"ppSequenceFileIterator"});
  TGuiWorkflowGenerator generator;
  bool success = false;
  auto w = generator.Generate(success, list);
  EXPECT_TRUE(success);
  EXPECT_NE(dynamic_cast<TWorkflowIterator*>(w.get()), nullptr);
}

TEST(WorkflowNodes, PinsPlacementAndNumbering) {
  TGuiNodeList list;
  auto* nj = NJNode(list);
  // A neighbour-joining node takes an alignment or a distance matrix, so it has two inputs of
  // different kinds, which is why links are made by kind and not by position.
  ASSERT_EQ(nj->InputCount(), 2);
  EXPECT_EQ(nj->GetInput(0)->KindName(), "alignment");
  EXPECT_EQ(nj->GetInput(1)->KindName(), "distance matrix");
  ASSERT_EQ(nj->OutputCount(), 1);
  EXPECT_EQ(nj->GetOutput(0)->KindName(), "tree");
  EXPECT_EQ(nj->Bounds.Left, 20);
  EXPECT_EQ(nj->Bounds.Top, 20);
  // Together with the first node this makes 24. The 25th starts again at the first place, 20/20,
  // on top of node 1.
  for (int i = 2; i <= 24; ++i) MakeNode<TGuiOutputNode>(list, "tree explorer", {"ppTreeExplorer"});
  auto* n25 = MakeNode<TGuiOutputNode>(list, "tree explorer", {"ppTreeExplorer"});
  EXPECT_EQ(n25->ID, 25);
  EXPECT_EQ(n25->Bounds.Left, 20);
  EXPECT_EQ(n25->Bounds.Top, 20);
  // A node needs at least one process type, and each name must be known; both faults throw.
  EXPECT_THROW(MakeNode<TGuiComputeNode>(list, "x", {}), EKestError);
  EXPECT_THROW(MakeNode<TGuiComputeNode>(list, "x", {"ppNoSuch"}), EKestError);

  TGuiNodeList three;
  auto* a = MakeNode<TGuiInputNode>(three, "fasta alignment", {"ppFastaAlignment"});
  auto* b = NJNode(three);
  auto* c = MakeNode<TGuiOutputNode>(three, "tree explorer", {"ppTreeExplorer"});
  Link(*a, *b, "alignment");
  Link(*b, *c, "tree");
  // The numbers in braces are the IDs of the nodes linked to the inputs: node 3 takes its tree
  // from node 2.
  EXPECT_EQ(three.GetDescription(),
            "Node List = 1. fasta alignment {} -> 2. Tree Construction (NJ) {1} -> 3. tree explorer {2}");
  // Removing the middle node closes the gap in the numbering, so node 3 becomes 2, and it clears
  // the pins on both neighbours, which would otherwise point to a node no longer in the list.
  three.Remove(b);
  EXPECT_EQ(three.Count(), 2);
  EXPECT_EQ(c->ID, 2);
  EXPECT_EQ(a->GetOutput(0)->Connected, nullptr);
  EXPECT_EQ(c->GetInput(0)->Connected, nullptr);
}

// A distance-tree launcher that answers at once with a fixed tree.
class WorkflowRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallWorkflowResultRouting();
    // Registering returns the launcher that was there before, which TearDown needs. Both callbacks
    // capture this fixture, so they must be gone before it is destroyed.
    FOld = RegisterAnalysisLauncher(
        lkDistanceTree, [this](TDistTreeDlgOption op, TProcessPack& request) { Answer(op, request); });
    TreeResultOpeners().DistTree = [this](std::unique_ptr<TAnalysisInfo> info) {
      Shown.push_back(std::move(info));
    };
    Dir = test::MakeTempDir("workflow_runs");
  }
  // Launchers, openers, active data and queued answers are shared by the process; leftovers would
  // change the tests that follow.
  void TearDown() override {
    RegisterAnalysisLauncher(lkDistanceTree, FOld);
    ResetTreeResultOpeners();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  // Notes whether sequences were loaded at launch time, then builds a finished analysis with a
  // fixed tree of four names.
  void Answer(TDistTreeDlgOption op, TProcessPack& request) {
    Launched.push_back(ActiveData().HasActiveSequenceData());
    auto info = std::make_unique<TAnalysisInfo>(&request, op);
    info->InitialUsrOperation = op;
    auto list = std::make_unique<TTreeList>();
    TStringList names{"A", "B", "C", "D"};
    EXPECT_TRUE(list->ImportFromNewick("((A:1,B:2):1,C:3,D:4);", &names));
    info->MyOtuNames = names;
    info->SetMyOriTreeList(std::move(list));
    // Ownership is given up here because the callback takes the analysis by reference; it comes
    // back as a unique_ptr in the tree opener.
    TAnalysisInfo* raw = info.release();
    // Posted, not called at once, so the launcher returns before its result arrives, as it would
    // with an analysis running in the background.
    WorkflowScreen().Post([raw] { raw->OwnerCallback(*raw); });
  }
  // With valid set to false the file exists but cannot be read as sequences, which is a different
  // failure from a missing file.
  std::string Fasta(const std::string& name, bool valid = true) {
    const fs::path p = Dir / name;
    std::ofstream out(p);
    if (valid)
      out << ">A\nACGTACGTAC\n>B\nACGTACGTTC\n>C\nACGAACGTAC\n>D\nTCGTACGTAC\n";
    else
      out << "this is no sequence file\n";
    return p.string();
  }
  // folder -> NJ -> tree explorer, run to its end.
  TRun RunFolder(TGuiNodeList& list, int expectedFiles, const std::string& newickFile = {}) {
    auto* it = MakeNode<TGuiInputIteratorNode>(list, "file iterator", {"ppSequenceFileIterator"});
    // SetDirectory reports whether the folder held usable files, so every file must be written
    // before this helper is called.
    EXPECT_EQ(it->SetDirectory(Dir.string()), expectedFiles > 0);
    auto* nj = NJNode(list);
    auto* out = MakeNode<TGuiOutputNode>(list, "tree explorer", {"ppTreeExplorer"});
    if (!newickFile.empty()) out->SetFileName(newickFile);
    Link(*it, *nj, "alignment");
    Link(*nj, *out, "tree");
    list.ApplyOperationSettings();
    TGuiWorkflowGenerator generator;
    bool success = false;
    Workflow = generator.Generate(success, list);
    EXPECT_TRUE(success) << generator.Log.Text();
    TRun run;
    Watch(*Workflow, run);
    // Queues more answers than a run should need: for 3 files the loop adds 8 pairs of yes and no.
    // TearDown discards what is left.
    for (int i = 0; i < 2 * expectedFiles + 2; ++i) {
      RecordingUI().QueueAnswer(mrYes);
      RecordingUI().QueueAnswer(mrNo);
    }
    Workflow->Launch(0);
    // Each round can post further calls, so one pass is not enough. The limit of 100 turns a run
    // that never ends into a failed check on Done instead of a hanging test.
    for (int guard = 0; guard < 100 && run.Done == 0; ++guard) RunPostedWorkflowCalls();
    return run;
  }

  test::TFakeMainFormFacts Facts{test::fdNucleotide};
  std::vector<bool> Launched;
  std::vector<std::unique_ptr<TAnalysisInfo>> Shown;
  fs::path Dir;
  std::unique_ptr<TBaseWorkflow> Workflow;

 private:
  TAnalysisLaunchProc FOld;
};

TEST_F(WorkflowRuns, AFolderOfThreeFilesRunsThreeTimes) {
  for (const char* n : {"a.fas", "b.fas", "c.fas"}) Fasta(n);
  TGuiNodeList list;
  const TRun run = RunFolder(list, 3);
  EXPECT_EQ(run.Done, 1);
  EXPECT_TRUE(run.Success) << run.Messages;
  // One entry for each launch: the file of that pass was open before its analysis started.
  EXPECT_EQ(Launched, std::vector<bool>({true, true, true}));
  ASSERT_EQ(Shown.size(), 3u);
  auto* it = dynamic_cast<TWorkflowIterator*>(Workflow.get());
  ASSERT_TRUE(it);
  EXPECT_EQ(it->LaunchedCount, 3);
  EXPECT_EQ(it->IterationCount, 3);
  EXPECT_FALSE(it->IsRunning);
  // The last iteration used the last file.
  auto* files = dynamic_cast<TFileIteratorElement*>(it->Workflow->Element(0));
  ASSERT_TRUE(files);
  // The index counts from 0, so 2 is the third file.
  EXPECT_EQ(files->Index, 2);
  EXPECT_EQ(fs::path(files->FileName).filename(), "c.fas");
}

// "Save Newick As..." of a tree output: the tree shown is written to the chosen file too.
TEST_F(WorkflowRuns, TheTreeOutputWritesTheChosenNewickFile) {
  Fasta("a.fas");
  const fs::path newick = test::MakeTempDir("workflow_newick") / "result.nwk";
  TGuiNodeList list;
  const TRun run = RunFolder(list, 1, newick.string());
  EXPECT_TRUE(run.Success) << run.Messages;
  ASSERT_EQ(Shown.size(), 1u);
  ASSERT_TRUE(fs::exists(newick));
  // Reading the file back checks that it is a complete tree; the search for "A:1" checks that the
  // branch lengths were written too.
  TTreeList back;
  std::string text = test::ReadFileBytes(newick);
  ASSERT_TRUE(back.ImportFromNewick(text, nullptr)) << text;
  EXPECT_EQ(back.GetNoOfOTUs(), 4);
  EXPECT_NE(text.find("A:1"), std::string::npos) << text;
}

TEST_F(WorkflowRuns, AFailingSecondFileStopsTheLoop) {
  Fasta("a.fas");
  Fasta("b.fas", false);
  Fasta("c.fas");
  TGuiNodeList list;
  const TRun run = RunFolder(list, 3);
  EXPECT_FALSE(run.Success);
  // Iterations are numbered from 1 in the message. The tree of the first file stays shown, and the
  // third file is not reached.
  EXPECT_EQ(run.Messages, "failed workflow iteration #2: failed to open the input alignment file");
  EXPECT_EQ(Shown.size(), 1u);
}

TEST_F(WorkflowRuns, IterablesOfDifferentSizesAreRefused) {
  for (const char* n : {"a.fas", "b.fas", "c.fas"}) Fasta(n);
  TGuiNodeList list;
  auto* other = MakeNode<TGuiInputIteratorNode>(list, "file iterator", {"ppSequenceFileIterator"});
  // The names need not exist, because the sizes are compared before any file is opened.
  other->Files = {"1", "2", "3", "4"};
  auto* it = MakeNode<TGuiInputIteratorNode>(list, "file iterator", {"ppSequenceFileIterator"});
  it->SetDirectory(Dir.string());
  // After the swap the first node has the 3 real files and the second the 4 made-up names, which
  // fixes the order "3 and 4" in the message.
  std::swap(other->Files, it->Files);
  TWorkflowIterator iterator(&list);
  TRun run;
  // Without a handler the launch would fail for that reason first and hide the one tested here.
  Watch(iterator, run);
  try {
    iterator.Launch(0);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "iterable workflow elements have differing number of items (3 and 4)");
  }
}

TEST_F(WorkflowRuns, ALauncherThatStartsNothingEndsTheRun) {
  Fasta("a.fas");
  // The launcher refuses (it would show its reason) and starts no analysis.
  RegisterAnalysisLauncher(lkDistanceTree, [](TDistTreeDlgOption, TProcessPack&) {});
  TGuiNodeList list;
  const TRun run = RunFolder(list, 1);
  // No analysis will call back, so the workflow has to notice by itself that nothing started;
  // otherwise it would wait for good.
  EXPECT_EQ(run.Done, 1);
  EXPECT_FALSE(run.Success);
  EXPECT_EQ(run.Messages,
            "failed workflow iteration #1: the analysis did not start\r\nworkflow element failed to perform "
            "operation");
  EXPECT_FALSE(Workflow->IsRunning);
}

TEST_F(WorkflowRuns, SpreadsheetOutputsStartFromNoFile) {
  // A file from an earlier run is gone before the export: without a model test nothing is written.
  const fs::path old = Dir / "models.xlsx";
  std::ofstream(old) << "earlier run";
  TWorkflowOutputSpreadsheetElement e("spreadsheet", old.string(), 1);
  EXPECT_EQ(e.ExportKind, 9);
  int done = 0;
  // The element reports its end once even though the export fails, and the failure shows only in
  // the result of Execute.
  e.OnElementDone = [&](TWorkflowElement&) { ++done; };
  EXPECT_FALSE(e.Execute());
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(done, 1);
  // The generator refuses a spreadsheet output whose folder does not exist.
  TGuiNodeList list;
  auto* in = MakeNode<TGuiInputNode>(list, "fasta alignment", {"ppFastaAlignment"});
  auto* nj = NJNode(list);
  auto* out = MakeNode<TGuiOutputNode>(list, "spreadsheet", {"ppExcelSpreadsheet"});
  out->SetFileName((Dir / "no_such_folder" / "models.xlsx").string());
  // Setting the file also renames the node to the bare file name, without its folder.
  EXPECT_EQ(out->Name, "models.xlsx");
  Link(*in, *nj, "alignment");
  list.ApplyOperationSettings();
  TGuiWorkflowGenerator generator;
  // Starts as true, so the generator has to write false for the check to pass.
  bool success = true;
  generator.Generate(success, list);
  EXPECT_FALSE(success);
  EXPECT_EQ(Trim(generator.Log.Text()),
            "ERROR in GenerateWorkflow: save location for spreadsheet results does not exist");
}

// Tree, groups and calibrations inputs beside a dating node: the launcher's request carries their files under
// the names its analysis reads, a missing one stops the run before the dispatch, and a file the analysis
// would not read stops it too, saying so.
TEST_F(WorkflowRuns, SideInputsReachTheRequestsFileKeys) {
  const std::string fasta = Fasta("a.fas");
  const std::string tree = (Dir / "t.nwk").string(), groups = (Dir / "g.txt").string(),
                    calibrations = (Dir / "c.txt").string();
  std::ofstream(tree) << "((A,B),C,D);\n";
  std::ofstream(groups) << "A=outgroup\n";
  std::ofstream(calibrations) << "!MRCA='AB' TaxonA=A TaxonB=B minTime=1;\n";
  std::vector<std::map<std::string, std::string>> requests;
  // Copies the non-empty keys out of the request during the call, so the checks after the run do
  // not depend on how long the request lives.
  const auto record = [&requests, this](TDistTreeDlgOption, TProcessPack& request) {
    std::map<std::string, std::string> keys;
    for (const char* k : {"User Tree File", kRequestTreeFile, kRequestGroupsFile, kRequestCalibrationFile})
      if (const std::string v = request.Settings.Values(k); !v.empty()) keys[k] = v;
    requests.push_back(keys);
    // Answered as the distance-tree stand-in does, so that the tree output can show it.
    Answer(dtdoNJTree, request);
  };
  // Both launchers hold a reference to the local list of requests, so the earlier ones are put
  // back at the end of the test.
  const TAnalysisLaunchProc oldML = RegisterAnalysisLauncher(lkRizIvozML, record);
  const TAnalysisLaunchProc oldBLens = RegisterAnalysisLauncher(lkRizIvozBLens, record);
  struct TCase {
    const char* Name;
    const char* Analysis;             // the dating node's process type
    std::vector<std::string> Inputs;  // its side inputs
    // The file that is moved away for this case; empty when all files stay.
    std::string Missing;
    std::string Message;  // the run's message (its start); empty: the run succeeds
    std::map<std::string, std::string> Keys;
  };
  const std::vector<TCase> cases = {
      {"likelihood dating, every file there",
       "ppRizIvozML",
       {"tree", "calibrations"},
       "",
       "",
       {{"User Tree File", tree}, {kRequestCalibrationFile, calibrations}}},
      {"no calibrations file",
       "ppRizIvozML",
       {"tree", "calibrations"},
       calibrations,
       "input calibrations file not found: " + calibrations,
       {}},
      {"no tree file", "ppRizIvozML", {"tree", "calibrations"}, tree, "input file not found: " + tree, {}},
      {"groups beside a likelihood dating",
       "ppRizIvozML",
       {"tree", "groups"},
       "",
       "the step Dated Tree cannot use the groups file " + groups,
       {}},
      {"branch-length dating, every file there",
       "ppRizIvozBLens",
       {"tree", "groups", "calibrations"},
       "",
       "",
       {{"User Tree File", tree},
        {kRequestTreeFile, tree},
        {kRequestGroupsFile, groups},
        {kRequestCalibrationFile, calibrations}}},
      {"no groups file",
       "ppRizIvozBLens",
       {"tree", "groups"},
       groups,
       "input groups file not found: " + groups,
       {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    requests.clear();
    std::string moved;
    // The file is renamed rather than deleted, so later cases can use it again; an empty moved
    // means there is nothing to restore.
    if (!c.Missing.empty()) fs::rename(c.Missing, moved = c.Missing + ".away");
    TGuiNodeList list;
    // The branch-length dating reads no sequences: its chain starts at the tree.
    const std::string analysis = c.Analysis;
    const bool fromTree = analysis == "ppRizIvozBLens";
    TGuiInputNode* in = nullptr;
    if (!fromTree) {
      in = MakeNode<TGuiInputNode>(list, "fasta alignment", {"ppFastaAlignment"});
      in->FileName = fasta;
    }
    auto* dated = MakeNode<TGuiComputeNode>(list, "Dated Tree", {c.Analysis});
    // Captures the type name by value, because the callback is kept in the node and called after
    // this statement.
    dated->WriteOptions = [analysis](TStringList& lines) {
      lines.SetText("[ DataSettings ]\ndatatype = nucleotide\n[ ProcessTypes ]\n" + analysis +
                    " = true\n[ AnalysisSettings ]\nAnalysis = Divergence Times\n");
      return true;
    };
    for (const std::string& kind : c.Inputs) {
      // Each kind of side input needs its own process type, since that decides which kind of
      // output pin Link can find.
      TGuiInputNode* side = kind == "tree"     ? MakeNode<TGuiInputNode>(list, "newick tree", {"ppNewickIn"})
                            : kind == "groups" ? MakeNode<TGuiInputNode>(list, "groups", {"ppTaxaGroups"})
                                               : MakeNode<TGuiInputNode>(list, "calibration constraints",
                                                                         {"ppCalibrationConstraints"});
      side->FileName = kind == "tree" ? tree : kind == "groups" ? groups : calibrations;
      Link(*side, *dated, kind);
    }
    auto* out = MakeNode<TGuiOutputNode>(list, "tree explorer", {"ppTreeExplorer"});
    if (in) Link(*in, *dated, "alignment");
    Link(*dated, *out, "tree");
    list.ApplyOperationSettings();
    TGuiWorkflowGenerator generator;
    bool success = false;
    Workflow = generator.Generate(success, list);
    ASSERT_TRUE(success) << generator.Log.Text();
    // The chain has three elements whatever the number of side inputs: these do not become steps
    // but hand their file names to the calculation. A chain from the tree has the tree as its
    // first step.
    EXPECT_EQ(ClassesOf(*Workflow),
              std::vector<std::string>({fromTree ? "TNewickInputDataElement" : "TAlignmentInputDataElement",
                                        "TNativeCalculation", "TWorkflowOutputTreeElement"}));
    TRun run;
    Watch(*Workflow, run);
    RecordingUI().QueueAnswer(mrYes);
    RecordingUI().QueueAnswer(mrNo);
    Workflow->Launch(0);
    for (int guard = 0; guard < 100 && run.Done == 0; ++guard) RunPostedWorkflowCalls();
    ASSERT_EQ(run.Done, 1);
    EXPECT_EQ(run.Success, c.Message.empty()) << run.Messages;
    if (c.Message.empty()) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0], c.Keys);
    } else {
      // No request at all: the files are checked before the launcher is called, so no analysis
      // starts with incomplete input.
      EXPECT_TRUE(requests.empty());
      // Just the start is compared, because the run may add further lines to its message.
      EXPECT_EQ(run.Messages.substr(0, c.Message.size()), c.Message);
    }
    if (!moved.empty()) fs::rename(moved, c.Missing);
    // Otherwise the sequences loaded by one case would still be active in the next, which may be
    // one that reads none.
    ActiveData().CloseActiveData();
  }
  RegisterAnalysisLauncher(lkRizIvozML, oldML);
  RegisterAnalysisLauncher(lkRizIvozBLens, oldBLens);
}

TEST_F(WorkflowRuns, FileIteratorIndexes) {
  TFileIteratorElement e("file iterator", {"x1", "x2", "x3"});
  EXPECT_EQ(e.GetItemCount(), 3);
  // With three files the valid indexes are 0 to 2, so 3 is refused with an exception instead of
  // wrapping round.
  EXPECT_THROW(e.SetIterationIndex(3), EKestError);
  e.SetIterationIndex(1);
  EXPECT_EQ(e.FileName, "x2");
  // A missing file stops before the done event.
  int done = 0;
  e.OnElementDone = [&](TWorkflowElement&) { ++done; };
  // The iterator throws on a missing file, whereas the plain input below returns false. In neither
  // case may the done event fire, or the chain would go on without data.
  EXPECT_THROW(e.Execute(), EKestError);
  TWorkflowInputDataElement plain("fasta alignment");
  plain.OnElementDone = [&](TWorkflowElement&) { ++done; };
  plain.FileName = (Dir / "missing.fas").string();
  EXPECT_FALSE(plain.Execute());
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace kest
