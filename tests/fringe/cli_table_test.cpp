// The fringe program as users run it, one row a case: input files, command
// lines, then the exit code and what standard error must say, with standard
// output and every file written compared to the case's reference file
// (ref/<name>.json; FRINGE_UPDATE_REFS=1 writes them afresh from a run).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/pages/page_loader.h"
#include "standin/detect.h"
#include "tests/fringe/cli_inputs.h"
#include "tests/fringe/cli_transcript.h"
#include "tests/fringe/support/program_run.h"
#include "tests/support/bits.h"

namespace FringeTest {
namespace {

struct Case {
  const char* name;
  const char* ref;     // reference file; "": prints nothing, writes nothing
  std::string inputs;  // "path=kind" (see cli_inputs.h), parted by " | "
  // Command lines, run in the case's folder, words parted by spaces and
  // commands by " ; ". "{broken}" names the broken module; "<FILE" reads
  // standard input from FILE; a first word "./PATH" runs PATH instead of
  // fringe. Steps between runs: "@rm FILE", "@cut FILE" (its last line half
  // written, as a killed run leaves it), "@chop FILE" (its last line end gone),
  // "@norun FILE" (its run records gone), "@append FILE WORD".
  std::string command;
  int exitCode;     // of the last command
  std::string err;  // standard error of all commands holds each of these, parted by "|";
                    // "!TEXT": it does not hold TEXT; "=TEXT": it is exactly TEXT
  // Found corners within this of the true ones, and written photos of the true
  // photo's size within this (0: unchecked).
  double truthPx = 0;
  long peakMiB = 0;  // the last command's peak memory at most (0: unchecked)
  // Each JSON line says what the stand-in host's own Detect says for the frame
  // the file decodes to: the 'fRNG' record's corners and confidence, the
  // descriptor's angle to the last bit.
  bool sameAsHost = false;
  // Also run under the sanitizers. Off for a row whose point is its size
  // (minutes there), and for a row that takes a sanitized row's code path again
  // with other settings; the plain build checks its outputs.
  bool sanitized = true;
};

const std::string kPage = "p.png=rgb 8";
const std::string kSmall = "p.png=rgb 8 200x150";
// A folder of pages: photos at several angles and layouts, a blank page and a
// broken file.
const std::string kBatch =
    "in/p10.png=gray -20 | in/p11.jpg=rgb -13 | in/p12.png=rgb -6 | in/p13.jpg=gray 1 | "
    "in/p14.png=rgb 8 | in/p15.jpg=rgb 15 | in/sub/blank.png=rgb blank | "
    "in/sub/broken.png=text:not a png";
// Widths that the broken module crashes on (ending in 1), hangs on (3) and
// answers without a record (5); the others get the real module's answers.
const std::string kFaulty =
    "in/a.png=rgb 6 120x90 | in/b.png=rgb 6 121x90 | in/c.png=rgb 6 123x90 | "
    "in/d.png=rgb 6 124x90 | in/e.png=rgb 6 125x90";
// The start of a correction as the review page saves it, up to the first corners.
const std::string kCorrection =
    "{\"correction\":true,\"file\":\"p.png\",\"page\":0,\"time\":\"t\",\"photos\":[{\"corners\":";
const std::string kTwo = "in/a.png=rgb 5 | in/b.png=rgb -9";
const std::string kCrop = "crop --json --raw --results r.jsonl in -o out";
const std::string kTree = kPage + " | t/bin/fringe=program";
const std::string kFormats =
    "in/rgb.png=rgb -6 | in/gray.png=gray -6 | in/palette.png=palette -6 | "
    "in/rgb16.png=rgb16 -6 | in/gray16.png=gray16 -6 | in/rgba.png=rgba -6 | "
    "in/graya.png=graya -6 | in/rgb.jpg=rgb -6 | in/gray.jpg=gray -6 | in/cmyk.jpg=cmyk -6 | "
    "in/rgb.tif=rgb -6 | in/gray.tif=gray -6 | in/cmyk.tif=cmyk -6 | in/rgb16.tif=rgb16 -6 | "
    "in/rgba.tif=rgba -6 | in/rgb.webp=rgb -6 | in/rgba.webp=rgba -6";
const std::string kShards =
    "in/p0.png=rgb -3 | in/p1.png=rgb -2 | in/p2.png=rgb -1 | in/p3.png=rgb 0 | "
    "in/p4.png=rgb 1 | in/p5.png=rgb 2 | in/p6.png=rgb 3";
const std::string kMergeInputs =
    "a.jsonl=text:{\"file\":\"x.png\",\"status\":\"not_found\"}\n"
    "{\"file\":\"y.png\",\"status\":\"found\"}\n"
    " | "
    "b.jsonl=text:{\"file\":\"x.png\",\"status\":\"found\"}\n"
    "{\"file\":\"y.png\",\"status\":\"error\",\"error_kind\":\"internal\"}\n{\"file\":\"z.png\","
    "\"sta";

std::vector<Case> Cases() {
  return {
      // The command line itself.
      {"help", "help", "", "--help", 0, "="},
      {"help_all", "help_all", "", "--help-all", 0, "="},
      {"crop_help", "crop_help", "", "crop --help", 0, "="},
      {"version", "version", "", "--version", 0, "="},
      {"no_arguments", "", "", "", 64, "A subcommand is required"},
      {"unknown_subcommand", "", kPage, "frobnicate p.png", 64,
       "unknown subcommand 'frobnicate'|detect, draw, crop, all, merge"},
      {"mistyped_subcommand", "", kPage, "detec p.png", 64, "unknown subcommand 'detec'"},
      {"capitalised_subcommand", "", kPage, "Crop p.png", 64, "unknown subcommand 'Crop'"},
      {"page_as_subcommand", "", kPage, "p.png p.png", 64, "unknown subcommand 'p.png'"},
      {"no_pages", "", "", "detect", 64, "inputs is required"},
      {"unknown_option", "", kPage, "detect --bogus p.png", 64, "--bogus"},
      {"crop_without_output", "", kPage, "crop p.png", 64, "-o"},
      {"max_side_too_small", "", kPage, "detect --max-side 10 p.png", 64, "--max-side"},
      {"max_side_too_large", "", kPage, "detect --max-side 40000 p.png", 64, "--max-side"},
      {"no_jobs", "", kPage, "detect -j 0 p.png", 64, "-j"},
      {"unknown_photo_format", "", kPage, "crop --format bmp p.png -o out", 64, "bmp"},
      {"unknown_outline_format", "", kPage, "draw --outline-format tif p.png -o out", 64, "tif"},
      {"quality_above_100", "", kPage, "all --quality 101 p.png -o out", 64, "--quality"},
      {"negative_page_timeout", "", kPage, "detect --page-timeout -1 p.png", 64, "--page-timeout"},
      {"page_timeout_as_text", "", kPage, "detect --page-timeout x p.png", 64, "--page-timeout"},
      {"fractional_page_timeout", "", kPage, "detect --page-timeout 1.5 p.png", 64,
       "--page-timeout"},
      {"page_timeout_zero_is_none", "page_text", kPage, "detect --raw --page-timeout 0 p.png", 0,
       "="},
      {"shard_zero", "", kPage, "detect --shard 0/3 p.png", 64, "--shard"},
      {"shard_beyond", "", kPage, "detect --shard 4/3 p.png", 64, "--shard"},
      {"shard_without_count", "", kPage, "detect --shard 3 p.png", 64, "--shard"},
      {"shard_not_numbers", "", kPage, "detect --shard a/b p.png", 64, "--shard"},
      {"shard_of_none", "", kPage, "detect --shard 1/0 p.png", 64, "--shard"},
      {"shard_three_parts", "", kPage, "detect --shard 1/3/4 p.png", 64, "--shard"},
      {"shard_without_pages", "", kPage, "detect --shard 2/2 p.png", 0, "holds no pages"},
      {"from_missing_file", "", "", "crop --from missing.jsonl -o out", 2, "missing.jsonl"},
      {"review_missing_file", "", "", "review missing.jsonl", 2, "missing.jsonl"},
      {"from_with_pages", "", "r.jsonl=text:", "crop --from r.jsonl p.png -o out", 64, "excludes"},
      {"crop_without_pages_or_from", "", "", "crop -o out", 64, "--from"},
      {"review_without_file", "", "", "review", 64, "results"},
      {"detect_from", "", "r.jsonl=text:", "detect --from r.jsonl", 64, "--from"},
      // Outputs made again from a results file, following its latest correction.
      {"crop_from_results", "from_results", kPage,
       "crop --raw --results r.jsonl p.png -o first ; crop --from r.jsonl -o again", 0, ""},
      {"crop_from_corrections", "from_corrections", kPage,
       "crop --raw --results r.jsonl p.png -o first ; @append r.jsonl " + kCorrection +
           "[[10,10],[300,10],[300,200],[10,200]],\"rotate\":0}]} ; @append r.jsonl " +
           kCorrection + "[[100.5,50],[400,80],[380,280],[80.5,250]]},{\"corners\":" +
           "[[500,300],[700,300],[700,400],[500,400]],\"rotate\":90}]} ; "
           "crop --json --from r.jsonl -o fixed ; draw --from r.jsonl -o drawn",
       0, ""},
      {"batch_resuming_a_reviewed_file", "reviewed_resume", kPage,
       "detect --raw --results r.jsonl p.png ; @append r.jsonl " + kCorrection +
           "[[10,10],[300,10],[300,200],[10,200]]}]} ; detect --raw --results r.jsonl p.png",
       0, "1 pages skipped|!r.jsonl:2"},
      // Finding the module.
      {"module_missing", "", kPage, "detect --module nowhere/Fringe.9zf p.png", 70,
       "nowhere/Fringe.9zf"},
      {"module_not_a_module", "", kPage, "detect --module p.png p.png", 70, "cannot load module"},
      {"module_in_build_tree", "page_json", kTree + " | t/bin/Fringe.9zf=module",
       "./t/bin/fringe detect --json --raw p.png", 0, "="},
      {"module_installed_in_lib", "page_json", kTree + " | t/lib/fringe/Fringe.9zf=module",
       "./t/bin/fringe detect --json --raw p.png", 0, "="},
      {"module_installed_in_libexec", "page_json", kTree + " | t/libexec/fringe/Fringe.9zf=module",
       "./t/bin/fringe detect --json --raw p.png", 0, "="},
      {"module_not_installed", "", kTree, "./t/bin/fringe detect p.png", 70, "Fringe.9zf"},
      {"module_option_wins", "", kTree + " | t/bin/Fringe.9zf=module",
       "./t/bin/fringe detect --module p.png p.png", 70, "cannot load module"},
      // Answers and exit codes.
      {"page_json", "page_json", kPage, "detect --json --raw p.png", 0, "=", 6, 0, true},
      {"page_text", "page_text", kPage, "detect --raw p.png", 0, "="},
      {"blank_page", "blank_page", kPage + " | blank.png=rgb blank", "detect --raw p.png blank.png",
       1, "1 without photo"},
      {"exit_code_of_the_worst_page", "worst_page",
       kPage + " | blank.png=rgb blank | bad.png=text:x", "detect --raw p.png blank.png bad.png", 2,
       "bad.png"},
      {"sample_text", "sample_text", "scan.jpg=sample", "detect scan.jpg", 0, "="},
      {"sample_json", "sample_json", "scan.jpg=sample", "detect --json scan.jpg", 0, "="},
      {"sample_all", "sample_all", "scan.jpg=sample", "all --json scan.jpg -o out", 0, "="},
      {"formats_and_layouts", "formats", kFormats + " | in/zblank.png=rgb blank",
       "detect --json --raw in", 1, "", 6, 0, true},
      {"other_formats", "other_formats",
       "in/page.ppm=rgb 5 | in/page.jp2=rgb 5 | in/page.bmp=rgb 5 | in/page.tga=rgb 5",
       "detect --json --raw in", 0, "", 6},
      {"vips_files_refused", "vips_refused", "page.v=rgb 5", "detect --json page.v", 2,
       "VIPS files are refused: its files are mapped into memory"},
      {"svg_refused", "svg_refused",
       "page.svg=text:<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\">"
       "<rect width=\"9\" height=\"9\"/></svg>",
       "detect --json page.svg", 2, "SVG files are refused"},
      {"tiff_pages", "tiff_pages", "album.tif=album", "draw --json --raw album.tif -o out", 0, ""},
      {"pdf_pages", "pdf_pages", "album.pdf=pdf", "detect --json album.pdf", 0, ""},
      {"pdf_resolution", "pdf_resolution", "album.pdf=pdf",
       "detect --json --raw --pdf-dpi 100 album.pdf", 0, "", 0, 0, false, false},
      {"standard_input", "standard_input", kPage, "crop --json --raw - -o out <p.png", 0, ""},
      {"several_prints", "prints", "album.png=grid 3", "crop --json album.png -o out", 0,
       "!--photos"},
      {"several_prints_as_expected", "prints", "album.png=grid 3",
       "crop --json --photos 3 album.png -o out", 0, "!--photos", 0, 0, false, false},
      {"fewer_prints_than_expected", "prints", "album.png=grid 3",
       "crop --json --photos 4 album.png -o out", 0, "--photos"},
      {"single_print", "single_print", "album.png=grid 3", "crop --json --single album.png -o out",
       0, ""},
      {"prints_as_text", "prints_text", "album.png=grid 3", "detect album.png", 0, ""},
      {"no_prints", "no_prints", "album.png=gridblank 4", "detect --json album.png", 1, ""},
      // Refinement: the module's fields as it published them beside the refined
      // outline, which the outputs follow (the paper, or the picture inside its
      // white margin with --edge inner); --raw follows the module.
      {"refined_white_border", "refined_border", "b.png=hard white-border 3 1200x900",
       "detect --json b.png ; detect --json --raw b.png ; crop --json --format png b.png -o paper "
       "; crop --json --format png --edge inner b.png -o picture ; "
       "crop --json --format png --raw b.png -o raw",
       0, "!no white margin"},
      {"edge_inner_without_a_margin", "refined_no_margin", "p.png=hard plain 2 1000x750",
       "crop --json --format png --edge inner p.png -o out", 0,
       "--edge inner: no white margin found"},
      {"outline_on_the_refined_outline", "refined_outline", "b.png=hard shadow-band 3 1000x750",
       "draw --json --outline-format png b.png -o out", 0, ""},
      // The module's second run, on the prepared page, travels from a worker.
      {"preparations_reported", "refined_prepared",
       "in/s.png=hard bed-strip 1 1200x900 | in/t.png=copy:in/s.png",
       "detect --json in ; detect --json --raw in/s.png ; detect in/s.png", 0, ""},
      // A blank page the module is fooled on: refinement finds nothing there.
      {"false_photo_overridden", "refined_false_photo", "b.png=hard blank 7933 2000x1500",
       "detect --json --raw b.png ; detect --json b.png ; detect b.png", 1, ""},
      // Walking folders: image names in name order, hidden names, links and the
      // output folder left alone, each page once, output names unique.
      {"walk_folders", "walk_folders",
       kSmall + " | in/b.jpg=rgb 8 200x150 | in/a.PNG=copy:p.png | in/sub/c.tif=rgb 8 200x150 | "
                "in/notes.txt=text:x | in/.hidden.png=copy:p.png | in/.cache/d.png=copy:p.png | "
                "in/sub/up=dirlink:.. | in/again=dirlink:sub | in/loop=link:loop | "
                "scan.data=copy:p.png",
       "detect --raw in/ in/sub/c.tif scan.data", 0, "4 pages in"},
      {"walk_output_names", "walk_output_names",
       kSmall + " | in/scan.jpg=copy:p.png | in/scan.png=copy:p.png | other/scan.jpg=copy:p.png | "
                "third/scan.jpg=copy:p.png | in/out/a.outline.png=copy:p.png",
       "draw --raw --json in other/scan.jpg third/scan.jpg -o in/out", 2, "already taken"},
      {"walk_hidden_name", "walk_hidden_name", kSmall + " | .page=copy:p.png",
       "draw --raw .page -o out", 0, ""},
      // Files fringe cannot use: a clear error naming each, exit code 2.
      {"bad_files", "bad_files",
       "empty.png=text: | noise.png=noise | notes.jpg=text:my notes, not a scan\n | "
       "dangling.png=link:missing.png",
       "detect --json empty.png noise.png notes.jpg missing.png dangling.png", 2,
       "fringe: empty.png: empty file|fringe: noise.png: not an image|fringe: notes.jpg: not an "
       "image|fringe: missing.png: No such file|fringe: dangling.png: broken symbolic link"},
      {"truncated_files", "truncated_files",
       "cut.png=cut rgb 8 | cut.jpg=cut rgb 8 | cut.tif=cut rgb 8 | cut.webp=cut rgb 8",
       "detect --json cut.png cut.jpg cut.tif cut.webp", 2,
       "fringe: cut.png: |fringe: cut.jpg: |fringe: cut.tif: |fringe: cut.webp: "},
      {"mislabelled_image", "mislabelled", kPage + " | page.jpg=copy:p.png",
       "crop --json --raw page.jpg -o out", 0, ""},
      // Refused from the header: nothing near the promised size is allocated.
      {"pixel_bomb", "", "bomb.png=bomb", "detect bomb.png", 2,
       "40000000000 pixels, above the limit of 100000000 (--max-pixels)", 0, 200},
      {"max_pixels_lowered", "max_pixels", kPage, "detect --json --max-pixels 479999 p.png", 2,
       "--max-pixels"},
      {"too_wide_for_the_module", "too_wide", "wide.png=wide", "detect --json wide.png", 2,
       "40000 x 40|--max-side"},
      {"wide_page_scaled_down", "wide_scaled", "wide.png=wide",
       "detect --json --raw --max-side 20000 wide.png", 1, ""},
      {"max_side_scales_corners_back", "max_side", "big.png=rgb 9 1600x1200",
       "detect --json --raw --max-side 800 big.png", 0, "", 8},
      {"bad_page_among_good", "bad_among_good", "a.png=rgb 8 | b.png=text:junk | c.jpg=rgb 8",
       "detect --json -j 2 a.png b.png c.jpg", 2, ""},
      // What is written.
      {"photos_keep_the_input_format", "photo_formats",
       "in/a.jpg=rgb 8 | in/c.webp=rgba 8 | in/d.png=graya 8 | in/f.tif=cmyk 8",
       "crop --json --raw in -o out", 0, ""},
      {"photos_as_jpeg_lose_alpha", "photos_as_jpeg", "e.png=rgba 8",
       "crop --json --raw --format jpg e.png -o out", 0, ""},
      {"photos_as_webp", "photos_as_webp", kPage, "crop --json --raw --format webp p.png -o out", 0,
       ""},
      {"photos_keep_16_bits", "depth_16", "in/rgb16.png=rgb16 7 | in/gray16.png=gray16 7",
       "crop --raw in -o out", 0, ""},
      {"photos_keep_16_bits_in_tiff", "depth_16_tiff", "rgb16.png=rgb16 7",
       "crop --raw --format tif rgb16.png -o out", 0, ""},
      {"photos_as_jpeg_have_8_bits", "depth_16_jpeg", "rgb16.png=rgb16 7",
       "crop --raw --format jpg rgb16.png -o out", 0, ""},
      {"photos_asked_for_8_bits", "depth_8", "rgb16.png=rgb16 7",
       "crop --raw --eight-bit rgb16.png -o out", 0, ""},
      {"photos_keep_the_colour_profile", "profile", "tagged.jpg=tagged",
       "crop --raw tagged.jpg -o out", 0, ""},
      // Straightened photos hold the photo alone, at any turn.
      {"crops_follow_the_photo", "crops",
       "in/a.png=rgb -31 1000x750 | in/b.png=rgb -12.5 1000x750 | in/c.png=rgb -3 1000x750 | "
       "in/d.png=rgb 0 1000x750 | in/e.png=rgb 4.5 1000x750 | in/f.png=rgb 17 1000x750 | "
       "in/g.png=rgb 35 1000x750",
       "crop --json in -o out", 0, "", 6},
      {"margin", "margin", kPage, "crop --json --raw --margin 15 p.png -o out", 0, ""},
      // Beyond the page's edge a photo is white, or transparent where it has alpha.
      {"margin_beyond_the_page", "margin_beyond", "g.png=gray 8 | a.png=rgba 8",
       "crop --json --raw --margin 250 g.png a.png -o out", 0, ""},
      {"outline_as_png", "outline_png", "p.jpg=gray 10",
       "draw --json --raw --outline-format png p.jpg -o out", 0, ""},
      {"folders_mirrored_quietly", "mirrored", "in/x/one.png=rgb 8 | in/two.png=rgb blank",
       "all --json --raw -q in -o out", 1, "="},
      {"output_under_a_file", "", kPage + " | file=text:x", "crop p.png -o file/out", 73,
       "file/out"},
      {"output_link_leading_elsewhere", "output_link",
       "in/sub/p.png=rgb 8 | elsewhere=dir | out/sub=dirlink:../elsewhere", "crop --json in -o out",
       73, ""},
      // /proc/self refuses new files even to root; no page is decoded.
      {"output_folder_taking_no_files", "", kPage + " | broken.png=text:not a png",
       "crop p.png broken.png -o /proc/self", 73, "/proc/self|!broken.png"},
      // Three decoded frames of 69 MiB (the page, the host's two buffers) and 64 MiB.
      {"one_large_page", "large_page", "big.png=rgb 4 6000x4000", "all --json --raw big.png -o out",
       0, "", 0, 270, false, false},
      // Batches.
      {"batch_one_job", "batch", kBatch, "all --json --raw -j 1 in -o out", 2, "", 0, 0, false,
       false},
      {"batch_two_jobs", "batch", kBatch, "all --json --raw -j 2 in -o out", 2, ""},
      {"progress_and_summary", "batch_text", kBatch, "detect --raw -j 2 in", 2,
       "fringe: [1/8] |fringe: [8/8] |fringe: in/sub/broken.png: |8 pages in |6 photos found, 1 "
       "without photo, 1 errors"},
      {"quiet_batch", "batch_text", kBatch, "detect --raw -q in", 2,
       "=fringe: in/sub/broken.png: not an image format that libvips can read, or damaged beyond "
       "recognition\n",
       0, 0, false, false},
      {"names_not_utf8", "names_not_utf8",
       "in/a\xff.png=rgb 8 | in/a\xfe.png=rgb 8 | in/b\\\xc3.png=rgb 8 | in/c\n\"\t.png=rgb 8",
       "detect --json --raw --results r.jsonl in ; detect --json --raw --results r.jsonl in", 0,
       "4 pages skipped"},
      {"resume_after_a_cut_line", "resume_cut", kBatch,
       "detect --json --raw -j 1 --results r.jsonl in ; @cut r.jsonl ; "
       "detect --json --raw -j 1 --results r.jsonl in ; detect --json --raw --results r.jsonl in",
       2, "unfinished last line dropped|7 done earlier"},
      // A line that is no result is left, a whole last record without its line
      // end kept (written by hand) and the next line written after it.
      {"resume_past_foreign_lines", "resume_foreign", kTwo,
       "@append r.jsonl not-json ; detect --json --raw --results r.jsonl in/a.png ; "
       "@chop r.jsonl ; detect --json --raw --results r.jsonl in",
       0, "r.jsonl:1: line ignored|1 pages skipped|!unfinished"},
      {"shards_and_merge", "shards", kShards,
       "detect --json --raw --shard 1/3 --results s1.jsonl in ; "
       "detect --json --raw --shard 2/3 --results s2.jsonl in/p6.png in/p5.png in/p4.png "
       "in/p3.png in/p2.png in/p1.png in/p0.png ; "
       "detect --json --raw --shard 3/3 --results s3.jsonl in/p3.png in ; "
       "merge s1.jsonl s2.jsonl s3.jsonl",
       0, ""},
      {"merge_keeps_the_last_finished_line", "merge", kMergeInputs, "merge a.jsonl b.jsonl", 0,
       "b.jsonl:3: not a result line"},
      {"results_file_in_a_missing_folder", "", kPage, "detect --results no/folder/r.jsonl p.png",
       73, "no/folder/r.jsonl"},
      {"merge_missing_file", "", "a.jsonl=text:", "merge a.jsonl missing.jsonl", 2,
       "missing.jsonl"},
      // Resuming: a recorded page is skipped only when its run matches.
      {"resume_same_run", "resume_same", kTwo, kCrop + " ; " + kCrop, 0, "2 pages skipped"},
      {"resume_after_detect", "resume_after_detect", kTwo,
       "detect --json --raw --results r.jsonl in ; " + kCrop, 0,
       "recorded by 'fringe detect', not 'fringe crop'"},
      {"resume_other_output_folder", "resume_other_folder", kTwo,
       "crop --json --raw --results r.jsonl in -o elsewhere ; " + kCrop, 0,
       "recorded for output folder", 0, 0, false, false},
      {"resume_other_format", "resume_other_format", kTwo, kCrop + " --format jpg ; " + kCrop, 0,
       "other settings (photo_format was \"jpg\", now \"\")", 0, 0, false, false},
      {"resume_other_margin", "resume_other_margin", kTwo, kCrop + " --margin 7 ; " + kCrop, 0,
       "margin was 7, now 0"},
      {"resume_refined_then_raw", "resume_refined", kTwo,
       "crop --json --results r.jsonl in -o out ; " + kCrop, 0, "refine was true, now false", 0, 0,
       false, false},
      {"resume_photo_removed", "resume_photo_removed", kTwo,
       kCrop + " ; @rm out/a.photo.png ; " + kCrop, 0, "a.photo.png is missing"},
      {"resume_lines_without_run_record", "resume_no_record", kTwo,
       kCrop + " ; @norun r.jsonl ; " + kCrop, 0, "recorded without the settings"},
      // A module that crashes, hangs or publishes nothing costs only that page.
      {"worker_faults_one_job", "worker_faults", kFaulty,
       "detect --json -j 1 --page-timeout 2 --module {broken} in", 70,
       "in/b.png:|in/c.png:|in/e.png:", 0, 0, false, false},
      {"worker_faults_two_jobs", "worker_faults", kFaulty,
       "detect --json -j 2 --page-timeout 2 --module {broken} in", 70,
       "in/b.png:|in/c.png:|in/e.png:"},
      // An internal failure is recorded, then tried again.
      {"hang_recorded_in_results", "hang_results", "c.png=rgb 6 133x90",
       "detect --json --raw --page-timeout 1 --results r.jsonl --module {broken} c.png ; "
       "detect --json --raw --page-timeout 1 --results r.jsonl c.png",
       0, "c.png:|!pages skipped"},
  };
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= text.size() && !text.empty();) {
    const size_t end = std::min(text.find(by, start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + by.size();
  }
  return parts;
}

// Carries out a between-runs step on a file of the case.
void Prepare(const std::string& step, const std::string& path) {
  if (step.rfind("@append ", 0) == 0) {
    std::ofstream(path, std::ios::app) << step.substr(8) << "\n";
    return;
  }
  if (step == "@rm") {
    std::filesystem::remove(path);
    return;
  }
  std::string text = ReadFile(path), kept;
  if (step == "@cut") {
    const size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    kept = text.substr(0, lastStart + (text.size() - lastStart) / 2);
  } else if (step == "@chop") {
    kept = text.substr(0, text.size() - 1);
  } else {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      j.erase("run");
      kept += j.dump() + "\n";
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class CliTable : public ::testing::TestWithParam<Case> {
 protected:
  // The broken module hands healthy pages on to the real one.
  void SetUp() override { ::setenv("FRINGE_FORWARD_MODULE", FringeModule().c_str(), 1); }
};

// Runs the case's commands; returns the last one's outcome, with the standard
// error of all of them, and adds each one's exit code and output to steps.
RunOutcome RunCommands(const Case& c, const ScratchFolder& folder, nlohmann::json& steps) {
  RunOutcome last;
  std::string err;
  std::vector<std::string> lines = Split(c.command, " ; ");
  if (lines.empty()) lines.push_back("");  // fringe without arguments
  for (const std::string& line : lines) {
    std::vector<std::string> words = Split(line, " ");
    if (!words.empty() && words[0][0] == '@') {
      Prepare(words[0] == "@append" ? "@append " + words[2] : words[0], folder / words[1]);
      continue;
    }
    std::string program, input;
    if (!words.empty() && words[0].rfind("./", 0) == 0) {
      program = folder / words[0];
      words.erase(words.begin());
    }
    if (!words.empty() && words.back()[0] == '<') {
      input = folder / words.back().substr(1);
      words.pop_back();
    }
    for (std::string& word : words) {
      if (word == "{broken}") word = BrokenModule();
    }
    last = RunFringe(words, folder.Path().string(), program, input);
    err += last.err;
    steps.push_back({{"exit", last.exitCode}, {"stdout", OutputLines(last.out, folder)}});
  }
  last.err = err;
  return last;
}

// A photo cut from a page of known truth has the photo's size and holds the
// photo alone: the paper (near white; the photo's samples stay below 171) at
// its edges, as a crop turned the wrong way or misplaced shows, lifts their mean.
void ExpectCropOfTruth(const std::string& file, const Corners& c, double px) {
  const vips::VImage photo = vips::VImage::new_from_file(file.c_str());
  const auto side = [&](int a, int b) { return std::hypot(c[b][0] - c[a][0], c[b][1] - c[a][1]); };
  EXPECT_NEAR(photo.width(), side(0, 1), px) << file;
  EXPECT_NEAR(photo.height(), side(0, 3), px) << file;
  const vips::VImage gray = photo.colourspace(VIPS_INTERPRETATION_B_W);
  const int w = photo.width(), h = photo.height(), b = 3;
  const double border = (gray.crop(0, 0, w, b).avg() + gray.crop(0, h - b, w, b).avg() +
                         gray.crop(0, 0, b, h).avg() + gray.crop(w - b, 0, b, h).avg()) /
                        4.0;
  EXPECT_LT(border, 150.0) << file;
}

void ExpectHostAgrees(const ScratchFolder& folder, const std::vector<nlohmann::json>& lines) {
  auto module = Standin::Module::Load(FringeModule(), true);
  for (const nlohmann::json& line : lines) {
    SCOPED_TRACE(line["file"]);
    const Tool::DecodedPage page = Tool::LoadPage(folder / line["file"], {1u << 30, 0});
    const Standin::Detection d = Standin::Detect(
        *module,
        {page.width, page.height, page.channels, page.alpha, page.Pixels(), page.RowBytes()});
    ASSERT_TRUE(d.error.empty() && d.recordPresent) << d.error;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(line["corners"][k][0], d.record[2 * k + 1]) << "corner " << k << " x";
      EXPECT_EQ(line["corners"][k][1], d.record[2 * k]) << "corner " << k << " y";
    }
    EXPECT_EQ(line["confidence"], d.record[8]);
    if (d.record[8] != 0) {
      EXPECT_EQ(TestSupport::Bits(line["angle"]), TestSupport::Bits(d.angle));
    }
  }
}

TEST_P(CliTable, Runs) {
  const Case& c = GetParam();
  ScratchFolder folder;
  std::map<std::string, Corners> truth;
  std::set<std::string> inputs;
  for (const std::string& entry : Split(c.inputs, " | ")) {
    MakeInput(folder, entry, truth);
    inputs.insert(entry.substr(0, entry.find('=')));
  }
  nlohmann::json steps = nlohmann::json::array();
  const RunOutcome last = RunCommands(c, folder, steps);
  EXPECT_EQ(last.exitCode, c.exitCode) << last.err;
  for (const std::string& e : Split(c.err, "|")) {
    if (e[0] == '=') {
      EXPECT_EQ(last.err, e.substr(1));
    } else if (e[0] == '!') {
      EXPECT_EQ(last.err.find(e.substr(1)), std::string::npos) << last.err;
    } else {
      EXPECT_NE(last.err.find(e), std::string::npos) << e << " not in:\n" << last.err;
    }
  }
#if !defined(FRINGE_SANITIZED)  // the sanitizers' own memory would count
  if (c.peakMiB > 0) {
    EXPECT_LE(last.peakKilobytes, c.peakMiB * 1024);
  }
#endif
  if (c.truthPx > 0) {
    size_t held = 0;  // pages held to their truth
    for (const nlohmann::json& line : last.JsonLines()) {
      const auto found = truth.find(line["file"]);
      if (found == truth.end()) continue;  // a page without a photo
      ++held;
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(line["corners"][k][0].get<double>(), found->second[k][0], c.truthPx) << line;
        EXPECT_NEAR(line["corners"][k][1].get<double>(), found->second[k][1], c.truthPx) << line;
      }
      if (line.contains("photo")) {
        ExpectCropOfTruth(folder / line["photo"].get<std::string>(), found->second, c.truthPx);
      }
    }
    EXPECT_GT(held, 0u);
  }
  if (c.sameAsHost) ExpectHostAgrees(folder, last.JsonLines());
  const nlohmann::json actual =
      Rounded({{"steps", steps}, {"files", WrittenFiles(folder, inputs)}});
  if (*c.ref == '\0') {
    EXPECT_TRUE(last.out.empty()) << last.out;
    EXPECT_TRUE(actual["files"].empty()) << actual["files"];
    return;
  }
  const std::string ref =
      FRINGE_TEST_SOURCE_DIR "/tests/fringe/ref/" + std::string(c.ref) + ".json";
  if (std::getenv("FRINGE_UPDATE_REFS") != nullptr) {
    std::ofstream(ref) << actual.dump(1) << "\n";
    return;
  }
  const std::string expected = ReadFile(ref);
  ASSERT_FALSE(expected.empty()) << "no " << ref << " (FRINGE_UPDATE_REFS=1 writes it)";
  const nlohmann::json wanted = nlohmann::json::parse(expected);
  EXPECT_EQ(wanted, actual) << ref << " differs:\n" << nlohmann::json::diff(wanted, actual).dump(1);
}

std::vector<Case> RowsOfThisBuild() {
  std::vector<Case> rows = Cases();
#if defined(FRINGE_SANITIZED)
  std::erase_if(rows, [](const Case& c) { return !c.sanitized; });
#endif
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliTable, ::testing::ValuesIn(RowsOfThisBuild()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace FringeTest
