#pragma once
// An owned object whose type lives in a higher folder: the creator, who knows the type, gives the deleter,
// so that the record holding it can free it without seeing the type.
#include <memory>

namespace kest {

template <class T>
struct TPartDeleter {
  void (*Free)(T*) = nullptr;  // null: borrowed, not freed
  void operator()(T* p) const {
    if (Free) Free(p);
  }
};

template <class T>
using TOwnedPart = std::unique_ptr<T, TPartDeleter<T>>;

template <class T>
TOwnedPart<T> MakeOwnedPart(std::unique_ptr<T> object) {
  return TOwnedPart<T>(object.release(), TPartDeleter<T>{[](T* p) { delete p; }});
}

// Held but not freed.
template <class T>
TOwnedPart<T> BorrowedPart(T* object) {
  return TOwnedPart<T>(object, TPartDeleter<T>{});
}

}  // namespace kest
