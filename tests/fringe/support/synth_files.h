// Synthetic scanned pages written as image files in every layout fringe
// reads, with the photo's true corners and size.
#pragma once

#include <string>

#include <vips/vips8>

#include "synth/page_generator.h"

namespace FringeTest {

// How the page's samples are stored in the file (in the order of LayoutName's names).
enum class Layout { kRgb, kGray, kPalette, kCmyk, kRgb16, kGray16, kRgbAlpha, kGrayAlpha };

const char* LayoutName(Layout layout);

// The generated pixels as an image (8-bit, interleaved, in memory).
vips::VImage ImageOf(const Synth::Page& page);

// Writes page to path (format from the extension: .png .jpg .tif .webp, and
// .bmp .tga through ImageMagick, any other libvips writes) in the given layout. Lossless formats
// keep the 8-bit samples exactly, for layouts that hold them (16-bit files hold each sample times
// 257).
void WritePage(const Synth::Page& page, const std::string& path, Layout layout);

// Starts libvips once for the test program.
void EnsureVips();

}  // namespace FringeTest
