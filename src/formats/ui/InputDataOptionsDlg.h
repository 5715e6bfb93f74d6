#pragma once
// The modal questions about a data file that its contents do not answer: TInputDataOptionsDlg asks for the
// data type and the missing, gap and identical symbols of a sequence file; TProtoDataTypeDlg asks which
// kind of data an analysis-options file will be made for in prototyper mode.
#include <QDialog>

#include "core/SnTokenCode.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kest {

class TInputDataOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TInputDataOptionsDlg(QWidget* parent = nullptr);
  static constexpr int kHelpContext = 3058;

  void HideDistanceOption();
  // After an OK close.
  TSnTokenCode GetDataType() const;
  char GetMissingSym() const;
  char GetIdenticalSym() const;
  char GetGapSym() const;
  // "-", "." and "?", and letters that are not nucleotide codes.
  static bool IsValidSymbol(char c);
  // True when the symbols pass; otherwise the message has been shown.
  bool ValidateSymbols();

  void OkBtnClick();
  void Image2Click();
  void Image1Click();
  void DataTypeLBxClick();

  QListWidget* DataTypeLBx;
  QLineEdit* MissingSymEdit;
  QLineEdit* GapSymEdit;
  QLineEdit* IdenticalSymEdit;
  QRadioButton* LowerLeftBtn;
  QRadioButton* UpperRightBtn;
  QFrame* ButtonPanel;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

 private:
  QLabel* FMatrixLabel;
};

class TProtoDataTypeDlg : public QDialog {
  Q_OBJECT

 public:
  // forWorkflow: the question the workflow designer asks about the data its steps will take.
  explicit TProtoDataTypeDlg(QWidget* parent = nullptr, bool forWorkflow = false);
  void Image1Click();

  QComboBox* DataTypeComboBox;
  QPushButton* OkBtn;
};

// Makes the input-data window the question that opening a sequence file asks.
void InstallInputDataOptionsPrompt();

}  // namespace kest
