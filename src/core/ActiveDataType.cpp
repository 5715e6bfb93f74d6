/*
 * Holds one process-wide query, guarded by a mutex.
 */
#include "core/ActiveDataType.h"

#include <mutex>

namespace kest {

namespace {
std::mutex& QueryLock() {
  static std::mutex m;
  return m;
}
TActiveSeqDataKindQuery& Query() {
  static TActiveSeqDataKindQuery q;
  return q;
}
}  // namespace

TActiveSeqDataKind ActiveSeqDataKind() {
  TActiveSeqDataKindQuery q;
  {
    // Only the copy is made under the lock; the query runs after its release, so it may call
    // SetActiveSeqDataKindQuery without deadlock.
    std::lock_guard<std::mutex> g(QueryLock());
    q = Query();
  }
  return q ? q() : TActiveSeqDataKind{};
}

void SetActiveSeqDataKindQuery(TActiveSeqDataKindQuery query) {
  std::lock_guard<std::mutex> g(QueryLock());
  Query() = std::move(query);
}

}  // namespace kest
