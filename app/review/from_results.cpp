// Re-making outlines and crops from the results file.
#include "app/review/from_results.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "app/fringe/exit_codes.h"
#include "app/fringe/image_saver.h"
#include "app/fringe/outline_picture.h"
#include "app/fringe/output_dir.h"
#include "app/fringe/straightened_photo.h"
#include "app/pages/page_error.h"
#include "app/pages/page_loader.h"
#include "app/pages/vips_text.h"
#include "app/review/page_images.h"
#include "app/review/print_frame.h"
#include "app/review/results_file.h"

namespace Tool {

namespace {

// The paths written for one page: the outline picture (empty when none was drawn) and one path per
// saved photo, in print order.
struct PageOutputs {
  std::string outline;
  std::vector<std::string> photos;
};

// Rotates by the print's rotate value. Any value other than 90, 180 or 270 returns the image
// unchanged.
vips::VImage Turned(const vips::VImage& image, int rotate) {
  switch (rotate) {
    case 90:
      return image.rot(VIPS_ANGLE_D90);
    case 180:
      return image.rot(VIPS_ANGLE_D180);
    case 270:
      return image.rot(VIPS_ANGLE_D270);
    default:
      return image;
  }
}

// One print keeps the name a single-photo run gives it; several are numbered.
std::string PhotoName(const std::string& stem, size_t k, size_t count, const std::string& ext) {
  // With stem "scan" and ext "jpg", a lone print gives "scan.photo.jpg", and the second of three
  // prints gives "scan.photo-2.jpg".
  if (count == 1) return stem + ".photo." + ext;
  return stem + ".photo-" + std::to_string(k + 1) + "." + ext;
}

// Draws every print's outline onto one picture, then saves one straightened crop per print. Each
// output is written only when its option is on.
PageOutputs WritePage(const Options& o, OutputDir& out, const DecodedPage& page,
                      const std::vector<ReviewPhoto>& photos, const std::string& stem) {
  PageOutputs written;
  if (o.page.outputs.outline) {
    // Each outline is drawn over the picture the previous one made.
    DecodedPage drawn = page;
    for (const ReviewPhoto& p : photos) {
      // The drawn picture is then treated as three bands without alpha, so the next outline is
      // drawn onto it in that form.
      drawn.image = OutlinePicture(drawn, OutlineOfQuad(p.corners));
      drawn.channels = 3;
      drawn.alpha = false;
    }
    written.outline = SaveImage(out, stem + ".outline." + o.page.outlineFormat, drawn.image,
                                o.page.outlineFormat, o.page.quality);
  }
  if (o.page.outputs.photo) {
    const std::string ext =
        o.page.photoFormat.empty() ? PhotoExtensionFor(page.format) : o.page.photoFormat;
    for (size_t k = 0; k < photos.size(); ++k) {
      // The corrected corners become a straightened frame with the margin added. The crop is then
      // turned by the print's own rotate value.
      const PhotoFrame frame = FrameOfQuad(photos[k].corners, o.page.margin);
      written.photos.push_back(SaveImage(out, PhotoName(stem, k, photos.size(), ext),
                                         Turned(StraightenedPhoto(page, frame), photos[k].rotate),
                                         ext, o.page.quality));
    }
  }
  return written;
}

// Builds the output name from the file name without its folder and last extension, using "page"
// when that is empty. For example, "a/x.jpg" and then "b/x.png" give "x" and "x-2".
std::string StemFor(const std::string& file, std::map<std::string, int>& taken) {
  std::string stem = std::filesystem::path(file).stem().string();
  if (stem.empty()) stem = "page";
  // The counts persist across all pages of the run, so every repeat of a stem gets the next
  // number.
  const int uses = taken[stem]++;
  return uses == 0 ? stem : stem + "-" + std::to_string(uses + 1);
}

void Report(const Options& o, const ReviewPage& page, const PageOutputs& written,
            const std::string& error) {
  std::string line;
  if (o.json) {
    // The status is "error" when there is error text, "not_found" when the page has no final
    // prints, and "found" otherwise.
    nlohmann::ordered_json j{{"file", page.file},
                             {"status", !error.empty()         ? "error"
                                        : page.Final().empty() ? "not_found"
                                                               : "found"},
                             {"corrected", page.corrected.has_value()},
                             {"photos", page.Final().size()}};
    if (!written.outline.empty()) j["outline"] = written.outline;
    if (!written.photos.empty()) j["photo_files"] = written.photos;
    if (!error.empty()) j["error"] = error;
    // The replace handler substitutes invalid UTF-8 in a file name instead of throwing mid-report.
    line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    line = page.file + ": " +
           (error.empty() ? std::to_string(page.Final().size()) + " photo(s)" +
                                (page.corrected ? ", corrected" : "")
                          : "error: " + error);
  }
  std::printf("%s\n", line.c_str());
  // Flushed after each page, so a reader of stdout sees every page's line as soon as it is done.
  std::fflush(stdout);
}

}  // namespace

int RunFromResults(const Options& o) {
  ResultsFile results;
  try {
    // Chooses between the inner and outer edge and between the refined and raw corners, following
    // the picture-edge and refine options.
    results = ReadResultsFile(o.fromResults, {o.page.pictureEdge, !o.page.refine});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fringe: %s\n", e.what());
    return kExitBadInput;
  }
  // Warnings about ignored lines are printed but do not change the exit code.
  for (const std::string& w : results.warnings)
    std::fprintf(stderr, "fringe: warning: %s\n", w.c_str());
  std::unique_ptr<OutputDir> out;
  try {
    out = std::make_unique<OutputDir>(o.page.outputDir);
  } catch (const PageError& e) {
    std::fprintf(stderr, "fringe: %s\n", e.what());
    return ExitCodeFor(e.Kind());
  }
  int exitCode = kExitOk;
  std::map<std::string, int> taken;
  for (const ReviewPage& page : results.pages) {
    const std::string stem = StemFor(page.file, taken);
    PageOutputs written;
    std::string error;
    // A page without final prints is reported as having no photo, and nothing is loaded for it.
    int pageExit = page.Final().empty() ? kExitNoPhoto : kExitOk;
    // A recorded error is reported only when the page has no correction. A corrected page is
    // written from its correction instead.
    if (page.status == "error" && !page.corrected) {
      pageExit = kExitBadInput;
      error = "the results file records an error for this page";
    } else if (!page.Final().empty()) {
      try {
        const DecodedPage decoded =
            LoadPage(ResolvePagePath(o.fromResults, page.file), LoadLimits{o.page.maxPixels, 0});
        written = WritePage(o, *out, decoded, page.Final(), stem);
      } catch (const PageError& e) {
        error = e.what();
        pageExit = ExitCodeFor(e.Kind());
      } catch (const vips::VError& e) {
        // libvips failures are caught apart from page errors and turned into a one-line reason.
        error = "image processing failed: " + VipsReason(e);
        pageExit = kExitInternal;
      }
    }
    if (!error.empty()) std::fprintf(stderr, "fringe: %s: %s\n", page.file.c_str(), error.c_str());
    Report(o, page, written, error);
    // Keeps the more serious of the two codes, and processing continues with the next page after a
    // failed one.
    exitCode = WorseExit(exitCode, pageExit);
  }
  return exitCode;
}

}  // namespace Tool
