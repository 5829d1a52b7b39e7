// Vireo::CVirtualHeap: tile storage within a budget.
#include "module/host/virtual_heap.h"

#include <iterator>
#include <stdexcept>

#include "module/core/error.h"
#include "module/core/system_error.h"
#include "module/platform/process_heap.h"

namespace Vireo {
namespace {

constexpr std::uint32_t kOutOfMemory = 14;  // the system's out-of-memory number

}  // namespace

CVirtualHeap::~CVirtualHeap() {
  // Both in-use and spare blocks go back to the allocator each was taken from, which the block's
  // shared pointer keeps alive.
  for (auto& [memory, block] : inUse_) GiveBack(block);
  for (Block& block : spare_) GiveBack(block);
}

void* CVirtualHeap::AcquireTile(int sizeClass) {
  if (sizeClass < 0 || sizeClass > kMaxSizeClass) {
    throw std::out_of_range("tile size class " + std::to_string(sizeClass));
  }
  // Sizes double per class: class 0 is 256 bytes and class 3 is 2048.
  const std::uint32_t size = 256U << sizeClass;
  const std::shared_ptr<CVirtualAllocator> source = SharedTileAllocator();
  // The latest spare of this size from the place tiles now come from serves first.
  for (auto spare = spare_.rbegin(); spare != spare_.rend(); ++spare) {
    // A spare from an allocator that has since been replaced is not reused, because it must still
    // be freed through its own source.
    if (spare->size == size && spare->source == source) {
      void* memory = spare->memory;
      inUse_.emplace(memory, *spare);
      // base() of the next reverse iterator is the forward iterator to this same spare. Reuse
      // leaves heldBytes_ unchanged, because spares are already counted in it.
      spare_.erase(std::next(spare).base());
      return memory;
    }
  }
  // Makes room by trimming spares: with a 1024-byte budget, 1000 bytes held and a 256-byte tile,
  // spares are given back until at most 768 bytes remain held.
  if (heldBytes_ + size > budget_) TrimSpares(budget_ > size ? budget_ - size : 0);
  // Still over only when in-use tiles alone fill the budget.
  if (heldBytes_ + size > budget_) {
    throw CError::WithReason(
        "$$$/Vireo/VirtualHeap/AcquireTileError=No more virtual tiles can be allocated.");
  }
  Block block = TakeBlock(size);
  try {
    inUse_.emplace(block.memory, block);
  } catch (...) {
    GiveBack(block);  // not recorded: nobody else could give it back
    throw;
  }
  // Only fresh blocks add to the count.
  heldBytes_ += size;
  return block.memory;
}

void CVirtualHeap::ReleaseTile(void* tile) {
  if (tile == nullptr) return;
  const auto found = inUse_.find(tile);
  if (found == inUse_.end()) throw std::invalid_argument("not a tile of this heap");
  Block block = std::move(found->second);
  inUse_.erase(found);
  // Kept as a spare only when it came from the current allocator and the heap is within budget;
  // otherwise its bytes leave the count and it is freed.
  if (block.source == SharedTileAllocator() && heldBytes_ <= budget_) {
    spare_.push_back(std::move(block));
    return;
  }
  heldBytes_ -= block.size;
  GiveBack(block);
}

void CVirtualHeap::SetTileBudget(std::uint64_t bytes) {
  budget_ = bytes;
  // Lowering the budget gives spares back at once; in-use tiles stay, so heldBytes_ may still
  // exceed the budget.
  TrimSpares(budget_);
}

void CVirtualHeap::SetUpBackingStorage(std::vector<std::wstring> volumes) {
  volumes_ = std::move(volumes);
  hasBackingStorage_ = true;
}

CVirtualHeap::Block CVirtualHeap::TakeBlock(std::uint32_t size) {
  Block block;
  block.size = size;
  // The source is captured per block so that GiveBack frees through the same allocator even after
  // InstallTileAllocator replaces the slot.
  block.source = SharedTileAllocator();
  // No fallback: a failing allocator does not send tiles to the process heap.
  block.memory = block.source ? block.source->Allocate(size) : Platform::ProcessHeapAllocate(size);
  if (block.memory == nullptr) throw CSystemError(kOutOfMemory);
  return block;
}

void CVirtualHeap::GiveBack(Block& block) {
  if (block.source) {
    block.source->Free(block.memory);
  } else {
    Platform::ProcessHeapFree(block.memory);
  }
  block.memory = nullptr;
}

void CVirtualHeap::TrimSpares(std::uint64_t limit) {
  // Gives back the most recently added spares first.
  while (heldBytes_ > limit && !spare_.empty()) {
    Block block = std::move(spare_.back());
    spare_.pop_back();
    heldBytes_ -= block.size;
    GiveBack(block);
  }
}

}  // namespace Vireo
