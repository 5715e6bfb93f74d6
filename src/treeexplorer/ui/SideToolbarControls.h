#pragma once
// Setting side-toolbar controls from the window's state without them reporting the change as the user's.
#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace kest::side {

template <typename W, typename F>
void Quietly(W* w, F set) {
  const QSignalBlocker block(w);
  set(w);
}

inline void SetCheck(QAbstractButton* b, bool on) {
  Quietly(b, [on](QAbstractButton* x) { x->setChecked(on); });
}

inline void SetSpin(QSpinBox* s, int v) {
  Quietly(s, [v](QSpinBox* x) { x->setValue(v); });
}

// Exclusive radio buttons cannot be unchecked one by one: none checked clears the group.
inline void SetRadios(std::initializer_list<std::pair<QRadioButton*, bool>> radios) {
  for (auto [r, on] : radios)
    if (on) return SetCheck(r, true);
  for (auto [r, on] : radios) {
    const QSignalBlocker block(r);
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
}

inline void SetIndex(QComboBox* c, int i) {
  Quietly(c, [i](QComboBox* x) { x->setCurrentIndex(std::clamp(i, 0, std::max(0, x->count() - 1))); });
}

}  // namespace kest::side
