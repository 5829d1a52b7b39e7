// Bytes for a buffer the size of a frame, left uninitialised. They are taken
// in huge pages where the system lends them: at 600 dpi a frame is a hundred
// megabytes, and first touching it 4 KiB at a time costs as much as filling it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Standin {

struct FrameBytesFree {
  void operator()(uint8_t* bytes) const;
};
using FrameBytes = std::unique_ptr<uint8_t[], FrameBytesFree>;

// Exactly `count` bytes (a memory checker sees a read past them), or null
// when they cannot be had.
FrameBytes TryNewFrameBytes(size_t count);

}  // namespace Standin
