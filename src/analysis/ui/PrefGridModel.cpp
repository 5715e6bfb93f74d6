/*
 * Shows the settings a TAnalysisPrefModel currently lists as a flat table of names and values for
 * a Qt view. Rows map directly to positions in FShownSettings, and SettingAt is the bounds check
 * that the other methods rely on. Because that list can change behind the view, Reset has to be
 * called afterwards.
 */
#include "analysis/ui/PrefGridModel.h"

#include <filesystem>

#include "analysis/AnalysisPrefModel.h"
#include "analysis/OptionCaptions.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

TPrefGridModel::TPrefGridModel(TAnalysisPrefModel& model, QObject* parent)
    : QAbstractTableModel(parent), FModel(model) {}

bool TPrefGridModel::IsSectionRow(const TAnalysisSetting& s) {
  // A section is known by its name or by its value; either is enough.
  return s.Name() == AnalysisCaption || s.GetStringValue() == SectionHeaderValue;
}

int TPrefGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FModel.FShownSettings.size());
}

int TPrefGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

TAnalysisSetting* TPrefGridModel::SettingAt(int row) const {
  return row >= 0 && row < static_cast<int>(FModel.FShownSettings.size())
             ? FModel.FShownSettings[static_cast<size_t>(row)]
             : nullptr;
}

QVariant TPrefGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Option") : section == 1 ? QStringLiteral("Setting") : QString();
}

QVariant TPrefGridModel::data(const QModelIndex& index, int role) const {
  const TAnalysisSetting* s = SettingAt(index.row());
  if (!s) return {};
  // An empty hint gives no value at all, so the view shows no empty tip.
  if (role == Qt::ToolTipRole) return s->FHint.empty() ? QVariant() : QString::fromStdString(s->FHint);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (index.column() == 0) {
    const std::string name = ReplaceComparisonWords(s->GetIndentedDisplayName());
    return QString::fromStdString(IsSectionRow(*s) ? UpperCase(name) : name);
  }
  if (index.column() == 1) {
    if (IsSectionRow(*s)) return QString();
    const std::string value = s->GetStringValue();
    // An existing tree file appears by its bare name, so /data/a.nwk shows as a.nwk; a value that
    // is no file is shown whole.
    if (s->Name() == UserTreeFileCaption && FileExists(value))
      return QString::fromStdString(std::filesystem::path(value).filename().string());
    return QString::fromStdString(value);
  }
  return {};
}

Qt::ItemFlags TPrefGridModel::flags(const QModelIndex& index) const {
  // The root is no cell: views and testers expect no flags on it.
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TAnalysisSetting* s = SettingAt(index.row());
  // Section rows and read-only settings stay selectable but never open an editor.
  if (index.column() == 1 && s && !s->FIsReadOnly && !IsSectionRow(*s)) f |= Qt::ItemIsEditable;
  return f;
}

void TPrefGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

}  // namespace kest
