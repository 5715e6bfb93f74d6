/*
 * Forwards property reads and writes to one engine component, which holds the values. Nothing is
 * cached here, so a setting changed through Clustal() is what the next property read returns, and
 * a property write is seen by code that uses the engine directly. The two matrix setters check
 * their input; the other setters pass it on as it is.
 */
#pragma once
// A window's ClustalW component as the window layer sees it: it owns the engine's component and publishes
// its settings as properties, under the engine's class name, so that the component-state store keeps them.
#include <QObject>
#include <QString>
#include <memory>

#include "alignment/clustalw/ClustalW.h"

namespace kest {

// The properties are found by name through Qt's meta-object system, so renaming one changes the
// key that generic code sees. The matrices are published as int and converted to their
// enumerations in the setters. No property has a change signal, so a window showing a value must
// read it again after a change.
class TClustalWComponent : public QObject {
  Q_OBJECT
  Q_CLASSINFO("ClassName", "TClustalW")
  Q_PROPERTY(int DNAMatrix READ GetDNAMatrix WRITE SetDNAMatrix)
  Q_PROPERTY(int ProteinMatrix READ GetProteinMatrix WRITE SetProteinMatrix)
  Q_PROPERTY(double DNAPWGapOpenPenalty READ GetDNAPWGapOpenPenalty WRITE SetDNAPWGapOpenPenalty)
  Q_PROPERTY(double DNAPWGapExtendPenalty READ GetDNAPWGapExtendPenalty WRITE SetDNAPWGapExtendPenalty)
  Q_PROPERTY(double DNAGapOpenPenalty READ GetDNAGapOpenPenalty WRITE SetDNAGapOpenPenalty)
  Q_PROPERTY(double DNAGapExtendPenalty READ GetDNAGapExtendPenalty WRITE SetDNAGapExtendPenalty)
  Q_PROPERTY(double ProteinPWGapOpenPenalty READ GetProteinPWGapOpenPenalty WRITE SetProteinPWGapOpenPenalty)
  Q_PROPERTY(
      double ProteinPWGapExtendPenalty READ GetProteinPWGapExtendPenalty WRITE SetProteinPWGapExtendPenalty)
  Q_PROPERTY(double ProteinGapOpenPenalty READ GetProteinGapOpenPenalty WRITE SetProteinGapOpenPenalty)
  Q_PROPERTY(double ProteinGapExtendPenalty READ GetProteinGapExtendPenalty WRITE SetProteinGapExtendPenalty)
  Q_PROPERTY(int DivergentCutoff READ GetDivergentCutoff WRITE SetDivergentCutoff)
  Q_PROPERTY(double TransitionWeight READ GetTransitionWeight WRITE SetTransitionWeight)
  Q_PROPERTY(bool UseNegativeMatrix READ GetUseNegativeMatrix WRITE SetUseNegativeMatrix)
  Q_PROPERTY(bool ResidueSpecificPenalty READ GetResidueSpecificPenalty WRITE SetResidueSpecificPenalty)
  Q_PROPERTY(bool HydrophilicPenalty READ GetHydrophilicPenalty WRITE SetHydrophilicPenalty)
  Q_PROPERTY(bool EndGapSeparation READ GetEndGapSeparation WRITE SetEndGapSeparation)
  Q_PROPERTY(int GapSeparationDistance READ GetGapSeparationDistance WRITE SetGapSeparationDistance)
  Q_PROPERTY(bool ResetGaps READ GetResetGaps WRITE SetResetGaps)
  Q_PROPERTY(bool ShowProgress READ GetShowProgress WRITE SetShowProgress)
  Q_PROPERTY(QString GuideTreeFile READ GetGuideTreeFile WRITE SetGuideTreeFile)
  Q_PROPERTY(bool RequestUntranslate READ GetRequestUntranslate WRITE SetRequestUntranslate)

 public:
  // The engine component is created here and is not replaced afterwards, so the accessors use it
  // without a null check. An owner deletes this object, and the engine component with it, by the
  // usual QObject rule.
  explicit TClustalWComponent(QObject* owner = nullptr)
      : QObject(owner), FClustal(std::make_unique<TClustalW>()) {}
  // The reference is valid only while this object lives; callers must not delete what it refers
  // to.
  TClustalW& Clustal() { return *FClustal; }

  int GetDNAMatrix() const { return FClustal->DNAMatrix; }
  void SetDNAMatrix(int v) {
    // A value that is neither matrix, for instance from a damaged stored state, is ignored and the
    // current matrix stays.
    if (v == iub || v == clustalw) FClustal->DNAMatrix = static_cast<TDNAMatrix>(v);
  }
  int GetProteinMatrix() const { return FClustal->ProteinMatrix; }
  void SetProteinMatrix(int v) {
    // The range test relies on blosum being the lowest and identity the highest value, with no
    // gaps between. A new matrix outside that range would be refused here.
    if (v >= blosum && v <= identity) FClustal->ProteinMatrix = static_cast<TProteinMatrix>(v);
  }
  double GetDNAPWGapOpenPenalty() const { return FClustal->DNAPWGapOpenPenalty; }
  // Penalties are stored unchecked. The parameter dialog limits them to 0 to 100 with two
  // decimals, but a value set through the property is not held to that.
  void SetDNAPWGapOpenPenalty(double v) { FClustal->DNAPWGapOpenPenalty = v; }
  double GetDNAPWGapExtendPenalty() const { return FClustal->DNAPWGapExtendPenalty; }
  void SetDNAPWGapExtendPenalty(double v) { FClustal->DNAPWGapExtendPenalty = v; }
  double GetDNAGapOpenPenalty() const { return FClustal->DNAGapOpenPenalty; }
  void SetDNAGapOpenPenalty(double v) { FClustal->DNAGapOpenPenalty = v; }
  double GetDNAGapExtendPenalty() const { return FClustal->DNAGapExtendPenalty; }
  void SetDNAGapExtendPenalty(double v) { FClustal->DNAGapExtendPenalty = v; }
  double GetProteinPWGapOpenPenalty() const { return FClustal->ProteinPWGapOpenPenalty; }
  void SetProteinPWGapOpenPenalty(double v) { FClustal->ProteinPWGapOpenPenalty = v; }
  double GetProteinPWGapExtendPenalty() const { return FClustal->ProteinPWGapExtendPenalty; }
  void SetProteinPWGapExtendPenalty(double v) { FClustal->ProteinPWGapExtendPenalty = v; }
  double GetProteinGapOpenPenalty() const { return FClustal->ProteinGapOpenPenalty; }
  void SetProteinGapOpenPenalty(double v) { FClustal->ProteinGapOpenPenalty = v; }
  double GetProteinGapExtendPenalty() const { return FClustal->ProteinGapExtendPenalty; }
  void SetProteinGapExtendPenalty(double v) { FClustal->ProteinGapExtendPenalty = v; }
  int GetDivergentCutoff() const { return FClustal->DivergentCutoff; }
  void SetDivergentCutoff(int v) { FClustal->DivergentCutoff = v; }
  double GetTransitionWeight() const { return FClustal->TransitionWeight; }
  void SetTransitionWeight(double v) { FClustal->TransitionWeight = v; }
  bool GetUseNegativeMatrix() const { return FClustal->UseNegativeMatrix; }
  void SetUseNegativeMatrix(bool v) { FClustal->UseNegativeMatrix = v; }
  bool GetResidueSpecificPenalty() const { return FClustal->ResidueSpecificPenalty; }
  void SetResidueSpecificPenalty(bool v) { FClustal->ResidueSpecificPenalty = v; }
  bool GetHydrophilicPenalty() const { return FClustal->HydrophilicPenalty; }
  void SetHydrophilicPenalty(bool v) { FClustal->HydrophilicPenalty = v; }
  bool GetEndGapSeparation() const { return FClustal->EndGapSeparation; }
  void SetEndGapSeparation(bool v) { FClustal->EndGapSeparation = v; }
  int GetGapSeparationDistance() const { return FClustal->GapSeparationDistance; }
  void SetGapSeparationDistance(int v) { FClustal->GapSeparationDistance = v; }
  bool GetResetGaps() const { return FClustal->ResetGaps; }
  // True discards the meaning of the dialog's Keep Predefined Gaps box: the two are opposites.
  void SetResetGaps(bool v) { FClustal->ResetGaps = v; }
  bool GetShowProgress() const { return FClustal->ShowProgress(); }
  // Goes through the engine's own setter, unlike the settings around it, which are plain fields.
  void SetShowProgress(bool v) { FClustal->SetShowProgress(v); }
  QString GetGuideTreeFile() const { return QString::fromStdString(FClustal->GuideTreeFile); }
  // The path is held as UTF-8: toStdString writes it and fromStdString in the getter reads it, so
  // names outside ASCII survive the round trip.
  void SetGuideTreeFile(const QString& v) { FClustal->GuideTreeFile = v.toStdString(); }
  bool GetRequestUntranslate() const { return FClustal->RequestUntranslate; }
  void SetRequestUntranslate(bool v) { FClustal->RequestUntranslate = v; }

 private:
  // Sole owner of the engine component. Pointers or references taken from Clustal() end with it.
  std::unique_ptr<TClustalW> FClustal;
};

}  // namespace kest
