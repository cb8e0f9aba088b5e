// The kernel handle table, for the layer's own modules (files, serial ports, processes, finds).
#pragma once

#include <functional>
#include <memory>

#include "../WinTypes.h"

namespace winlayer {

// An object behind a HANDLE. Waitable objects override IsSignaled; a satisfied wait on an
// auto-reset object calls OnWaitSatisfied under the table's lock.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaled() const { return false; }
  virtual void OnWaitSatisfied() {}
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Changes the signalled state of waitable objects under the table's lock and wakes the waiters.
void UpdateSignalState(const std::function<void()>& change);

}  // namespace winlayer
