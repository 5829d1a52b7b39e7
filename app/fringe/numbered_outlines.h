// The page with every print's outline drawn on it, each numbered as the
// prints are listed (1 for the first in reading order).
#pragma once

#include <vector>

#include <vips/vips8>

#include "app/fringe/page_loader.h"
#include "app/fringe/page_result.h"

namespace Tool {

vips::VImage NumberedOutlines(const DecodedPage& page, const std::vector<PhotoOutline>& outlines);

}  // namespace Tool
