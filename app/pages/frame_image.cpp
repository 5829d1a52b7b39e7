// Images computed into frame bytes.
#include "app/pages/frame_image.h"

#include <string>

#include "standin/frame_bytes.h"

namespace Tool {

namespace {

void FreeFrameBytes(VipsImage* /*image*/, void* bytes) {
  Standin::FrameBytesFree{}(static_cast<uint8_t*>(bytes));
}

}  // namespace

vips::VImage InFrameMemory(const vips::VImage& image) {
  const size_t size = VIPS_IMAGE_SIZEOF_IMAGE(image.get_image());
  Standin::FrameBytes bytes = Standin::TryNewFrameBytes(size);
  // Refused as libvips refuses memory it cannot have.
  if (!bytes) throw vips::VError("out of memory: a frame of " + std::to_string(size) + " bytes");
  vips::VImage memory = vips::VImage::new_from_memory(
      bytes.get(), size, image.width(), image.height(), image.bands(), image.format());
  // The image owns the bytes from here, whatever happens to the write.
  g_signal_connect(memory.get_image(), "postclose", G_CALLBACK(FreeFrameBytes), bytes.release());
  image.write(memory);
  return memory;
}

}  // namespace Tool
