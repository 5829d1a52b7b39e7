// Building, filling and checking the buffers of advance state.
#include "standin/frame_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "standin/host_abi.h"

namespace Standin {

int16_t FrameBuffer::Build(const Document& document, const BufferRequest& request,
                           const BufferLayout& layout, int64_t limitBytes,
                           std::unique_ptr<FrameBuffer>* buffer, bool view) {
  // Cleared first, so every refusal leaves the caller with no buffer.
  buffer->reset();
  if (request.top < 0 || request.left < 0 || request.top > request.bottom ||
      request.left > request.right || request.bottom > document.height ||
      request.right > document.width) {
    return Abi::kParamError;
  }
  // Checked before the plane range, so an empty rectangle is answered 0 even with a bad plane
  // range.
  if (request.top == request.bottom || request.left == request.right) return Abi::kNoError;
  if (request.loPlane < 0 || request.loPlane > request.hiPlane ||
      request.hiPlane >= document.planes) {
    return Abi::kParamError;
  }
  if (layout.rowPadding < 0 || layout.columnPadding < 0) return Abi::kParamError;

  std::unique_ptr<FrameBuffer> made(new FrameBuffer);
  made->request_ = request;
  made->width_ = request.right - request.left;
  made->height_ = request.bottom - request.top;
  made->planes_ = request.hiPlane - request.loPlane + 1;
  // For a request 10 pixels wide and 4 tall with 3 planes, columnPadding 1 and rowPadding 2:
  // column is 4, row is 42 and size is 168.
  int64_t column = int64_t{made->planes_} + layout.columnPadding;
  int64_t row = made->width_ * column + layout.rowPadding;
  int64_t size = row * made->height_;
  // The row distance is kept as int32_t, so a longer row is refused like an over-limit size, with
  // -108.
  if (row > std::numeric_limits<int32_t>::max() || size > limitBytes) return Abi::kMemoryFull;
  made->columnBytes_ = static_cast<int32_t>(column);
  made->rowBytes_ = static_cast<int32_t>(row);
  made->size_ = size;
  // Attempted only after the size checks. When ViewOf declines, the code falls through to a copy.
  if (view && made->ViewOf(document, layout)) {
    *buffer = std::move(made);
    return Abi::kNoError;
  }
  // Exactly the bytes delivered, so that a read past them is caught by the
  // memory checker rather than landing in a neighbouring allocation.
  made->storage_ = TryNewFrameBytes(static_cast<size_t>(size));
  if (!made->storage_) return Abi::kMemoryFull;
  made->base_ = made->storage_.get();
  // Base then points at the last stored row and the distance turns negative, so RowStart(0) lies
  // at byte 126 of 168 in the example above, and RowStart(3) at byte 0.
  if (layout.bottomUp) {
    made->base_ += (made->height_ - 1) * row;
    made->rowBytes_ = -made->rowBytes_;
  }
  // Every row, padding included, is written before the buffer is handed out, which FirstChange
  // relies on.
  for (int32_t y = 0; y < made->height_; ++y) made->FillRow(document, y);
  *buffer = std::move(made);
  return Abi::kNoError;
}

bool FrameBuffer::ViewOf(const Document& document, const BufferLayout& layout) {
  // A view can only be the document's own layout: no padding and top-down.
  if (layout.rowPadding != 0 || layout.columnPadding != 0 || layout.bottomUp) return false;
  const uint8_t* first = DirectRow(document, 0);
  if (first == nullptr || height_ < 1) return false;
  // The document's own row distance, measured from its first two rows; with one row the buffer's
  // own row length stands in.
  std::ptrdiff_t distance = height_ > 1 ? DirectRow(document, 1) - first : rowBytes_;
  // Rejects document rows that run upward or overlap the requested width, and distances too large
  // for int32_t.
  if (distance < rowBytes_ || distance > std::numeric_limits<int32_t>::max()) return false;
  // The module is handed a writable pointer, as the host's record has no other
  // kind; the caller chose a view knowing the module only reads this buffer.
  base_ = const_cast<uint8_t*>(first);
  // Can exceed the buffer's row length. The bytes in between are the document's, not padding
  // markers.
  rowBytes_ = static_cast<int32_t>(distance);
  return true;
}

uint8_t FrameBuffer::Expected(const Document& document, int32_t x, int32_t y, int32_t slot) const {
  // Columns past the width (row padding) and slots past the planes (column padding) are expected
  // to hold the marker. Other positions map into the document through the request's origin and
  // first plane.
  if (x >= width_ || slot >= planes_) return kPaddingMarker;
  return document.Sample(request_.top + y, request_.left + x, request_.loPlane + slot);
}

uint8_t FrameBuffer::At(int32_t x, int32_t y, int32_t k) const {
  return RowStart(y)[static_cast<int64_t>(x) * columnBytes_ + k];
}

const uint8_t* FrameBuffer::DirectRow(const Document& document, int32_t y) const {
  // Rows whose pixels lie in the document exactly as delivered can be copied
  // and compared whole.
  if (columnBytes_ != planes_ || request_.loPlane != 0 || planes_ != document.StoredPlanes()) {
    return nullptr;
  }
  const uint8_t* row = document.Row(request_.top + y);
  return row == nullptr ? nullptr : row + static_cast<int64_t>(request_.left) * planes_;
}

void FrameBuffer::FillRow(const Document& document, int32_t y) {
  uint8_t* out = RowStart(y);
  // The distance is negative for bottom-up buffers.
  int32_t row = std::abs(rowBytes_);
  int32_t pixels = width_ * columnBytes_;
  if (const uint8_t* source = DirectRow(document, y)) {
    std::memcpy(out, source, static_cast<size_t>(pixels));
  } else {
    for (int32_t offset = 0; offset < pixels; ++offset) {
      // For example, with columnBytes 4 and 3 planes, offset 7 gives pixel 1 and slot 3, which is
      // padding, so it gets the marker.
      out[offset] = Expected(document, offset / columnBytes_, y, offset % columnBytes_);
    }
  }
  std::memset(out + pixels, kPaddingMarker, static_cast<size_t>(row - pixels));
}

// Rows matching the document by memcmp, with intact padding, are skipped quickly. Any other row is
// walked byte by byte to find the exact offset.
int64_t FrameBuffer::FirstChange(const Document& document) const {
  if (IsView()) return -1;
  int32_t row = std::abs(rowBytes_);
  int32_t pixels = width_ * columnBytes_;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* bytes = RowStart(y);
    const uint8_t* source = DirectRow(document, y);
    if (source != nullptr && std::memcmp(bytes, source, static_cast<size_t>(pixels)) == 0) {
      bool padding = true;
      for (int32_t offset = pixels; offset < row && padding; ++offset) {
        padding = bytes[offset] == kPaddingMarker;
      }
      if (padding) continue;
    }
    for (int32_t offset = 0; offset < row; ++offset) {
      if (bytes[offset] != Expected(document, offset / columnBytes_, y, offset % columnBytes_)) {
        // Counted from the start of storage rather than from row 0, so in a bottom-up buffer row 0
        // lies at the highest offsets.
        return (bytes - storage_.get()) + offset;
      }
    }
  }
  return -1;
}

}  // namespace Standin
