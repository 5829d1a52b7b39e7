// Which of libvips' loaders may read a file handed to fringe. libvips marks
// some loaders untrusted; of those, fringe lets through the ones whose
// decoders are built for files from anywhere (PPM, JPEG 2000, PDF, JPEG XL,
// and BMP and TGA through ImageMagick) and refuses the rest, naming the
// format and why.
#pragma once

#include <string>

namespace Tool {

// Lifts libvips' block from the loaders fringe allows. Call once after
// vips_block_untrusted_set(TRUE).
void AllowVettedLoaders();

// Why the loader with this nickname (e.g. "svgload") may not read path;
// empty when it may.
std::string LoaderRefusal(const std::string& nickname, const std::string& path);

// The name a person knows the loader's format by: "PDF", "OpenEXR".
std::string FormatName(const std::string& nickname);

}  // namespace Tool
