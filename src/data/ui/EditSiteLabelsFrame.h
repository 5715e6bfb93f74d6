#pragma once
// The sequence data explorer's panel in which the user types a label character and a comma-separated list
// of sites; the explorer attaches the buttons' actions and reads the two texts.
#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kest {

class TEditSiteLabelsFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TEditSiteLabelsFrame(QWidget* parent = nullptr);
  // Empties the label and the site list.
  void Clear();

  QLineEdit* LabelEdit;
  QPlainTextEdit* SitesMemo;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* ApplyBtn;
  QToolButton* CloseBtn;
  QCheckBox* HighlighLabelledSitesCBox;
};

}  // namespace kest
