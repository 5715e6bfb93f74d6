/*
 * Makes a saved session the active data. The file is read into one content object, its sequence or
 * distance part is moved into a new data record together with view, title and description, and
 * that record is activated last. A missing data object or view raises EKestError before anything
 * is activated.
 */
#include "formats/DataSessionOpening.h"

#include <utility>

#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "data/DataSessionFile.h"
#include "formats/DataActivation.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"

namespace kest {

bool OpenDataSession(const std::string& fileName) {
  // In the session self-test the main window learns that this test ended, however it ended.
  struct TTestDone {
    // A destructor runs on return and during unwinding alike, so a failed reading is reported as
    // done too.
    ~TTestDone() {
      if (SessionTestMode()) NotifySessionTestDone();
    }
  } testDone;
  auto progress = CreateReadingProgress(": Reading Saved Session File", "Session File", fileName);
  progress->UpdateRunStatusInfo("Status", "Reading data from saved session");
  TDataSessionContent session = ReadDataSessionFile(fileName, SessionTestMode());
  progress->Hide();
  if (session.Kind == kSequenceSession) {
    if (!session.SeqData || !session.SeqView)
      throw EKestError("Application Error: the session's sequence data were not restored");
    TNewSequenceData data;
    data.Data = std::move(session.SeqData);
    data.View = std::move(session.SeqView);
    data.Data->DataFileName = fileName;
    data.RegisteredName = fileName;
    data.Title = session.Title;
    data.Description = session.Description;
    // A data set not marked IsNuc counts as protein.
    data.Kind = data.Data->IsNuc ? snNucleotide : snProtein;
    data.ExplorerDisabled = ExplorerCapacityExceeded(data.Data->NoOfTaxa, data.Data->NoOfSites,
                                                     IsPrototyperMode(), IsDeveloper());
    if (data.ExplorerDisabled) {
      // The first domain mark may be null, which then counts as not coding.
      const TDomainInfo* first = data.Data->GetDomainMark(0);
      data.CapacityMessage =
          ExplorerCapacityMessage(CapacityDataTypeText(data.Kind, first && first->IsCoding),
                                  data.Data->NoOfSites, data.Data->NoOfTaxa);
    }
    ActivateNewSequenceData(std::move(data));
    return true;
  }
  // Any kind other than kSequenceSession is taken as distance data, so this test also stops a
  // session that holds neither.
  if (!session.DistData || !session.DistView)
    throw EKestError("Application Error: the session's distance data were not restored");
  TNewDistanceData data;
  data.Data = std::move(session.DistData);
  data.View = std::move(session.DistView);
  data.RegisteredName = fileName;
  data.Title = session.Title;
  data.Description = session.Description;
  data.FromSession = true;
  ActivateNewDistanceData(std::move(data));
  return true;
}

}  // namespace kest
