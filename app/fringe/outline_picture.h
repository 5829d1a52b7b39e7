// The page with the detected outline and corner marks drawn on it.
#pragma once

#include <vector>
#include <vips/vips8>

#include "app/fringe/page_result.h"
#include "app/pages/page_loader.h"

namespace Tool {

// An sRGB picture of the page (alpha flattened onto white) with the outline
// in red and a mark on every corner, the top-left one green so that the
// photo's orientation shows. Only a one-byte mask is held in memory; the
// picture itself is computed as it is written.
vips::VImage OutlinePicture(const DecodedPage& page, const PhotoOutline& outline);

// The page with every print's outline drawn the same way, each numbered at its
// centre as the prints are listed (1 for the first in reading order).
vips::VImage NumberedOutlines(const DecodedPage& page, const std::vector<PhotoOutline>& outlines);

// The same picture with nothing drawn: what a page without a photo shows.
vips::VImage PagePicture(const DecodedPage& page);

}  // namespace Tool
