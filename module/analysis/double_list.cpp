// AllocList and FreeList.
#include "module/analysis/double_list.h"

#include <cstddef>

#include "module/analysis/allocation.h"

namespace Project {

bool AllocList(DoubleList& list, int32_t count) {
  list.count = count;
  // The old storage is released first, so a zero count or a failed allocation leaves no storage
  // while the count stays as given.
  list.data.reset();
  if (count <= 0) return false;
  list.data = AllocateZeroed<double>(static_cast<std::size_t>(count));
  return list.data != nullptr;
}

bool FreeList(DoubleList& list) {
  list.count = 0;
  if (!list.data) return false;
  list.data.reset();
  return true;
}

}  // namespace Project
