#pragma once
// The centred Help, Cancel and OK row at the foot of the modal windows (named ToolButton1 to 3, as the
// windows' tool bars were).
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace kest {

struct TDialogButtons {
  QPushButton* Help;
  QPushButton* Cancel;
  QPushButton* Ok;
};

inline TDialogButtons AddDialogButtonBar(QWidget* owner, QBoxLayout* into) {
  auto* bar = new QHBoxLayout();
  bar->addStretch();
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  };
  TDialogButtons buttons{button("ToolButton1", "Help"), button("ToolButton2", "Cancel"),
                         button("ToolButton3", "OK")};
  bar->addStretch();
  into->addLayout(bar);
  return buttons;
}

}  // namespace kest
