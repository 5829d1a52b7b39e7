// Routes of the review server.
#include "app/review/review_server.h"

#include <httplib.h>

#include <variant>

#include "app/review/access_token.h"
#include "app/review/save_request.h"
#include "app/review/web_assets.h"

namespace Tool {

namespace {

// Checked before the `token` query parameter: when a request carries this header, its value is the
// one compared with the access token.
constexpr const char* kTokenHeader = "X-Fringe-Token";
constexpr const char* kJson = "application/json";

// Every refusal and failure answers with a JSON object holding a single `error` string, at the
// status given.
void JsonError(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", why}}.dump(), kJson);
}

// The page's index from the route, or -1 when it names no page.
long IndexOf(const httplib::Request& req, size_t count) {
  // The route pattern lets only digits into the first match. More than nine digits are refused
  // before std::stol, so the number stays well within a long, and an index at or beyond count
  // gives -1. With 12 pages, "11" gives 11 and "12" gives -1.
  const std::string& digits = req.matches[1].str();
  if (digits.empty() || digits.size() > 9) return -1;
  const long index = std::stol(digits);
  return index < static_cast<long>(count) ? index : -1;
}

// A print becomes an object with its corners, edge, turn, kept flag and worst spread; `picture`
// appears only when the print has an inner outline.
nlohmann::json PhotosJson(const std::vector<ReviewPhoto>& photos) {
  nlohmann::json list = nlohmann::json::array();
  for (const ReviewPhoto& p : photos) {
    nlohmann::json j{{"corners", QuadJson(p.corners)},
                     {"edge", p.edge},
                     {"rotate", p.rotate},
                     {"kept", p.keptSide},
                     {"rms", p.worstRms}};
    if (p.picture) j["picture"] = QuadJson(*p.picture);
    list.push_back(j);
  }
  return list;
}

// "no photo" and "count differs" are judged on what outputs follow, the correction when there is
// one. "side kept" and "low fit" come from the detector's own prints and are dropped once the page
// is corrected. For example, with 3 expected, 2 detected and one side kept, the flags are "count
// differs" and "side kept". After 3 prints are saved, neither remains.
nlohmann::json FlagsOf(const ReviewPage& page) {
  nlohmann::json flags = nlohmann::json::array();
  const auto& photos = page.Final();
  if (page.status == "error") flags.push_back("error");
  if (photos.empty()) flags.push_back("no photo");
  if (page.expectedPhotos > 0 && static_cast<int>(photos.size()) != page.expectedPhotos) {
    flags.push_back("count differs");
  }
  bool kept = false, lowFit = false;
  for (const ReviewPhoto& p : page.photos) {
    kept = kept || p.keptSide;
    lowFit = lowFit || p.worstRms > kLowFitRmsPx;
  }
  if (kept && !page.corrected) flags.push_back("side kept");
  if (lowFit && !page.corrected) flags.push_back("low fit");
  return flags;
}

// Both lists go out: `detected` is always the detector's prints, and `photos` is the correction
// when there is one.
nlohmann::json PageJson(const ReviewPage& page, size_t index) {
  // The picture outlines follow the detector's prints by position, so that
  // the page can offer the inner edge of a corrected print too.
  return {{"index", index},
          {"file", page.file},
          {"status", page.status},
          {"width", page.width},
          {"height", page.height},
          {"expected", page.expectedPhotos},
          {"detected", PhotosJson(page.photos)},
          {"photos", PhotosJson(page.Final())},
          {"corrected", page.corrected.has_value()},
          {"corrected_at", page.correctedAt},
          {"flags", FlagsOf(page)}};
}

// Builds one self-contained document by replacing each marker in index.html with the matching
// built-in asset. Only the first occurrence of a marker is replaced, and a marker that is not
// found leaves the HTML unchanged.
std::string IndexHtml() {
  std::string html(WebAsset("index.html"));
  const auto put = [&html](const std::string& mark, std::string_view text) {
    const size_t at = html.find(mark);
    if (at != std::string::npos) html.replace(at, mark.size(), text);
  };
  put("/*APP_CSS*/", WebAsset("app.css"));
  put("/*APP_JS*/", WebAsset("app.js"));
  put("/*PAGE_VIEW_JS*/", WebAsset("page_view.js"));
  return html;
}

}  // namespace

// Members start in declaration order, and resultsPath_ is declared before store_ and images_, so
// both receive the path already moved in. Thumbnails are kept beside the results file, under its
// name with `.thumbs` added.
ReviewServer::ReviewServer(std::string resultsPath, std::string token)
    : resultsPath_(std::move(resultsPath)),
      token_(std::move(token)),
      store_(resultsPath_),
      images_(resultsPath_, resultsPath_ + ".thumbs"),
      server_(std::make_unique<httplib::Server>()) {
  // A failure here throws out of the constructor, and RunReview reports it as bad input.
  ResultsFile file = ReadResultsFile(resultsPath_);
  pages_ = std::move(file.pages);
  warnings_ = std::move(file.warnings);
  Route();
}

ReviewServer::~ReviewServer() = default;

int ReviewServer::Bind(int port) {
  // With port 0 the system picks a free port and that port is returned. With a given port, that
  // port comes back when binding works, and -1 otherwise.
  if (port == 0) return server_->bind_to_any_port("127.0.0.1");
  return server_->bind_to_port("127.0.0.1", port) ? port : -1;
}

bool ReviewServer::Serve() {
  // Blocks until Stop() is called from another thread or listening fails.
  return server_->listen_after_bind();
}

void ReviewServer::Stop() {
  server_->stop();
}

std::string ReviewServer::Address(int port) const {
  return "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token_;
}

// Runs on its own thread alongside Serve. The flag is checked before each page, so a stop waits at
// most for the thumbnail in progress, and a failing page does not end the loop.
void ReviewServer::WarmThumbnails(const std::atomic<bool>& stop) const {
  for (size_t i = 0; i < pages_.size() && !stop; ++i) {
    try {
      images_.Thumbnail(i, pages_[i].file);
    } catch (const std::exception&) {
      // Reported when the page asks for it.
    }
  }
}

// Holds pagesMutex_ because a save may change a page's correction at the same moment. Invalid
// UTF-8, for example in a file name, is replaced instead of making dump throw.
std::string ReviewServer::PagesJson() const {
  const std::lock_guard<std::mutex> lock(pagesMutex_);
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < pages_.size(); ++i) list.push_back(PageJson(pages_[i], i));
  return nlohmann::json{{"results", resultsPath_}, {"pages", list}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ReviewServer::Route() {
  httplib::Server& s = *server_;
  // The library refuses larger bodies with 413, and the error handler below turns that status into
  // a JSON error.
  s.set_payload_max_length(kMaxRequestBytes);
  // Small replies one after another on a kept-alive connection would each
  // wait for the delayed acknowledgement otherwise.
  s.set_tcp_nodelay(true);
  // This handler runs before every route, the page itself included, so the token check and these
  // response headers apply to every request.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string given = req.has_header(kTokenHeader) ? req.get_header_value(kTokenHeader)
                                                           : req.get_param_value("token");
    // The token must not leave with links, and no other site may frame the page.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Cache-Control", "no-store");
    // Unhandled lets the request go on to its route. Handled ends it with the 403 already set.
    if (SameToken(given, token_)) return httplib::Server::HandlerResponse::Unhandled;
    JsonError(res, 403, "missing or wrong access token: open the address fringe review printed");
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // A body a route has already written, such as a picture's 404 from JsonError, is kept; only
    // bare library errors get a generic message.
    if (!res.body.empty()) return;
    JsonError(res, res.status, res.status == 413 ? "request too large" : "no such resource");
  });
  s.Get("/", [](const httplib::Request&, httplib::Response& res) {
    // The page's script and style arrive inline from IndexHtml, so inline script and style are
    // allowed, while images and requests may only go to this server.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; "
                   "script-src 'unsafe-inline'; connect-src 'self'");
    res.set_content(IndexHtml(), "text/html; charset=utf-8");
  });
  s.Get("/api/pages", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(PagesJson(), kJson);
  });
  // One handler maker serves both picture routes: thumb picks the thumbnail, cached by index, and
  // otherwise the full page is read by its file.
  const auto picture = [this](bool thumb) {
    return [this, thumb](const httplib::Request& req, httplib::Response& res) {
      const long index = IndexOf(req, pages_.size());
      // JsonError returns void, so returning its call simply ends the handler.
      if (index < 0) return JsonError(res, 404, "no such page");
      const std::string file = pages_[static_cast<size_t>(index)].file;
      try {
        res.set_content(
            thumb ? images_.Thumbnail(static_cast<size_t>(index), file) : images_.FullPage(file),
            "image/jpeg");
      } catch (const std::exception& e) {
        // A picture that cannot be made answers 404, with the file name and the reason.
        JsonError(res, 404, file + ": cannot be shown: " + e.what());
      }
    };
  };
  s.Get(R"(/api/thumb/(\d+))", picture(true));
  s.Get(R"(/api/page/(\d+))", picture(false));
  s.Post("/api/save", [this](const httplib::Request& req, httplib::Response& res) {
    // The lock covers parsing, appending and updating, so two saves cannot interleave their lines
    // or leave pages_ out of step with the file.
    const std::lock_guard<std::mutex> lock(pagesMutex_);
    auto parsed = ParseSaveRequest(req.body, pages_);
    if (auto* why = std::get_if<std::string>(&parsed)) return JsonError(res, 400, *why);
    SaveRequest& save = std::get<SaveRequest>(parsed);
    ReviewPage& page = pages_[save.page];
    const std::string time = UtcNow();
    try {
      // The line is appended before the page in memory changes. When appending throws, the page
      // keeps its previous correction and the client gets a 500.
      store_.Append(CorrectionLine(page, save.page, save.photos, time));
    } catch (const std::exception& e) {
      return JsonError(res, 500, std::string("not saved: ") + e.what());
    }
    page.corrected = std::move(save.photos);
    page.correctedAt = time;
    // The reply is the updated page with its new flags, so the client can replace its copy of that
    // page alone.
    res.set_content(
        PageJson(page, save.page).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        kJson);
  });
}

}  // namespace Tool
