// Processing one page, with each stage timed.
#include "app/fringe/page_processor.h"

#include <chrono>
#include <new>

#include "app/fringe/image_saver.h"
#include "app/fringe/outline_picture.h"
#include "app/fringe/photo_geometry.h"
#include "app/fringe/refine_step.h"
#include "app/fringe/straightened_photo.h"
#include "app/pages/vips_text.h"

namespace Tool {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock, as a double, so that short stages do not round to zero.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

PageProcessor::PageProcessor(PhotoDetector& detector, const PageSettings& settings)
    : detector_(detector), settings_(settings) {
  // The folder is made only when some output is asked for; its constructor throws when the folder
  // cannot be created or written, before any page is processed.
  if (settings_.outputs.outline || settings_.outputs.photo) {
    out_ = std::make_unique<OutputDir>(settings_.outputDir);
  }
}

void PageProcessor::WriteOutputs(const PageTask& task, const DecodedPage& page,
                                 const std::vector<PhotoOutline>& outlines, PageResult& result) {
  // Pages that failed get no files, and nothing is written when no output folder was made.
  if (!out_ || result.status == PageStatus::kError) return;
  // A photo is found only when the status says so and there is at least one outline.
  const bool found = result.status == PageStatus::kFound && !outlines.empty();
  if (settings_.outputs.outline) {
    // A page without a photo gets its picture too, so a folder of them has no gaps.
    const vips::VImage picture = !found                 ? PagePicture(page)
                                 : outlines.size() == 1 ? OutlinePicture(page, outlines.front())
                                                        : NumberedOutlines(page, outlines);
    result.outlinePath = SaveImage(*out_, task.outStem + ".outline." + settings_.outlineFormat,
                                   picture, settings_.outlineFormat, settings_.quality);
  }
  if (settings_.outputs.photo && found) {
    const std::string ext =
        settings_.photoFormat.empty() ? PhotoExtensionFor(page.format) : settings_.photoFormat;
    // PNG and TIFF hold 16-bit samples: a 16-bit scan gives 16-bit photos.
    const bool deep = page.deep && !settings_.eightBit && (ext == "png" || ext == "tif");
    for (size_t i = 0; i < outlines.size(); ++i) {
      // Each print is framed from its own corners and angle, widened by the margin on every side.
      const PhotoFrame frame =
          FrameOfPhoto(outlines[i].corners, outlines[i].angle, settings_.margin);
      const std::string path =
          SaveImage(*out_, PhotoFileName(task.outStem, i, outlines.size(), ext),
                    deep ? StraightenedDeepPhoto(page, frame) : StraightenedPhoto(page, frame), ext,
                    settings_.quality);
      // Each print's entry records its own file, and result.photoPath keeps the first.
      if (i < result.photos.size()) result.photos[i].photoPath = path;
      if (i == 0) result.photoPath = path;
    }
  }
}

PageResult PageProcessor::Process(const PageTask& task) {
  PageResult result;
  // File and page are set before the try so that an error result still names its page.
  result.file = task.display;
  result.page = task.page;
  try {
    // start is reused below to time the writing stage.
    auto start = Clock::now();
    const DecodedPage page = LoadPage(task.path, LoadLimits{settings_.maxPixels, settings_.maxSide},
                                      PageChoice{task.page, settings_.pdfDpi});
    result.times.decodeMs = MsSince(start);
    result.width = page.width;
    result.height = page.height;
    result.gray = page.channels == 1;
    result.alpha = page.alpha;
    result.format = page.format;

    // The module on the whole page, and every print on it; the outputs
    // follow the refined outlines unless the module's own are asked for.
    FindPhotosOnPage(detector_, page, settings_, result);
    std::vector<PhotoOutline> outlines;
    for (const PagePhoto& photo : result.photos)
      outlines.push_back(OutlineFromRefined(photo.refined, settings_.pictureEdge));

    start = Clock::now();
    WriteOutputs(task, page, outlines, result);
    result.times.writeMs = MsSince(start);
    return result;
  } catch (const PageError& e) {
    result.errorKind = e.Kind();
    result.error = e.what();
  } catch (const vips::VError& e) {
    result.errorKind = ErrorKind::kInternal;
    result.error = "image processing failed: " + VipsReason(e);
  } catch (const std::bad_alloc&) {
    result.errorKind = ErrorKind::kInternal;
    result.error = "out of memory";
  } catch (const std::exception& e) {
    result.errorKind = ErrorKind::kInternal;
    result.error = e.what();
  }
  // Reached only from a catch; a successful run returns inside the try.
  result.status = PageStatus::kError;
  return result;
}

}  // namespace Tool
