// The straightened frame of a print given by four corners in any position
// (a dragged outline need not be a perfect rectangle, nor on whole pixels).
#pragma once

#include "app/fringe/photo_geometry.h"
#include "app/review/results_file.h"

namespace Tool {

// Centre at the corners' mean, sides as long as the opposite sides' mean
// (plus the corner pixels themselves), turned by the sides' mean direction;
// margin pixels added on every side.
PhotoFrame FrameOfQuad(const ReviewQuad& corners, int margin);

// The corners rounded to the page's pixels, for drawing.
PhotoOutline OutlineOfQuad(const ReviewQuad& corners);

}  // namespace Tool
