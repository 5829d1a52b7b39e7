// The review server without a browser: requests without the token, path
// tricks, malformed and oversized saves and concurrent saves, each checked
// against the results file left exactly as it was when a request is refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "app/review/review_server.h"
#include "app/review/save_request.h"
#include "tests/fringe/support/program_run.h"
#include "tests/fringe/support/synth_files.h"
#include "tests/support/test_environment.h"

namespace {

using FringeTest::ReadFile;

// 32 characters long, so the short and one-longer cases below differ from it only in length.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr int kPageWidth = 300;
constexpr int kPageHeight = 200;

// One found print lies well inside the 300 x 200 page, so saves near those corners are in range.
std::string ResultLine(const std::string& file) {
  return nlohmann::json{{"file", file},
                        {"status", "found"},
                        {"width", kPageWidth},
                        {"height", kPageHeight},
                        {"photos", {{{"corners", {{20, 20}, {200, 20}, {200, 150}, {20, 150}}}}}}}
      .dump();
}

// The loop runs from 0 to kMaxPrintsPerPage inclusive, which gives exactly one print more than the
// limit allows.
std::string TooManyPrints(const nlohmann::json& corners) {
  nlohmann::json photos = nlohmann::json::array();
  for (size_t i = 0; i <= Tool::kMaxPrintsPerPage; ++i) photos.push_back({{"corners", corners}});
  return nlohmann::json{{"page", 0}, {"photos", photos}}.dump();
}

// Each test gets its own scratch folder holding two black 300 x 200 JPEGs and a two-line results
// file. The server is bound to port 0 so that the system picks a free port, and it serves on a
// thread of its own.
class ReviewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // vips must be ready before VImage is used below.
    FringeTest::EnsureVips();
    for (const char* name : {"a.jpg", "b.jpg"}) {
      vips::VImage::black(kPageWidth, kPageHeight).jpegsave((tmp_ / name).c_str());
    }
    results_ = tmp_ / "results.jsonl";
    std::ofstream(results_) << ResultLine("a.jpg") << "\n" << ResultLine("b.jpg") << "\n";
    server_ = std::make_unique<Tool::ReviewServer>(results_, kToken);
    port_ = server_->Bind(0);
    ASSERT_GT(port_, 0);
    // Serve runs on its own thread so that SetUp can go on to make requests; TearDown stops it and
    // joins the thread.
    serving_ = std::thread([this] { server_->Serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // The server answers once it listens; until then a request fails outright.
    for (int i = 0; i < 200 && !client_->Get("/"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void TearDown() override {
    // Stop comes before the join so that the serving thread has a loop that ends.
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
  }

  // Adds the token header unless withToken is false; only POST sends a body.
  httplib::Result Send(const std::string& method, const std::string& path,
                       const std::string& body = "", bool withToken = true) {
    httplib::Headers headers;
    if (withToken) headers.emplace("X-Fringe-Token", kToken);
    if (method == "POST") return client_->Post(path, headers, body, "application/json");
    return client_->Get(path, headers);
  }

  // A save for one print with the given corners on the given page index.
  static std::string SaveBody(const nlohmann::json& corners, int page = 0) {
    return nlohmann::json{{"page", page}, {"photos", {{{"corners", corners}}}}}.dump();
  }

  // Declared first, so the folder is destroyed after the server and the client.
  FringeTest::ScratchFolder tmp_;
  std::string results_;
  std::unique_ptr<Tool::ReviewServer> server_;
  int port_ = 0;
  std::thread serving_;
  std::unique_ptr<httplib::Client> client_;
};

// Every case must get a 403 with a JSON body that mentions the token. The results file must be
// left unchanged and no thumbnail folder created. Only after that does the right token, given in
// the query, open the page.
TEST_F(ReviewServerTest, RequestsWithoutTheRightTokenReadAndWriteNothing) {
  const std::string before = ReadFile(results_);
  const std::string save = SaveBody({{10, 10}, {100, 10}, {100, 90}, {10, 90}});
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    bool post;
  };
  const std::vector<Case> cases = {
      {"no token", "/api/pages", {}, false},
      {"no token, page", "/", {}, false},
      {"wrong token", "/api/pages", {{"X-Fringe-Token", std::string(32, '0')}}, false},
      {"short token", "/api/pages", {{"X-Fringe-Token", "0123"}}, false},
      {"token one longer", "/api/pages", {{"X-Fringe-Token", std::string(kToken) + "0"}}, false},
      {"wrong token in query", "/api/thumb/0?token=ffffffffffffffffffffffffffffffff", {}, false},
      {"empty token in query", "/?token=", {}, false},
      {"save without token", "/api/save", {}, true},
      {"save with wrong token", "/api/save", {{"X-Fringe-Token", "x"}}, true},
  };
  for (const Case& c : cases) {
    const auto res = c.post ? client_->Post(c.path, c.headers, save, "application/json")
                            : client_->Get(c.path, c.headers);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 403) << c.what;
    EXPECT_NE(res->body.find("token"), std::string::npos) << c.what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.what;
  }
  EXPECT_EQ(ReadFile(results_), before);
  // A refused thumbnail request must not even create the thumbnail folder.
  EXPECT_FALSE(std::filesystem::exists(results_ + ".thumbs"));

  const auto page = client_->Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("fringe review"), std::string::npos);
}

// Only the indexes 0 and 1 of the two-page file are served. Index 2 is past the end; the negative,
// overflowing, traversal, percent-encoded, file-name and static-file paths must all get a 4xx JSON
// answer that never contains the secret file's text.
TEST_F(ReviewServerTest, OnlyPagesOfTheResultsFileAreServedByIndex) {
  std::ofstream(tmp_ / "secret.txt") << "not a page";
  for (const std::string path :
       {"/api/page/2", "/api/thumb/2", "/api/page/-1", "/api/page/99999999999999999999",
        "/api/page/../../etc/passwd", "/api/page/%2e%2e%2fetc%2fpasswd", "/api/page//etc/passwd",
        "/api/page/0/../1", "/api/page/a.jpg", "/etc/passwd", "/secret.txt", "/results.jsonl",
        "/api/page/0%00", "/app.js"}) {
    const auto res = Send("GET", path);
    ASSERT_TRUE(res) << path;
    EXPECT_GE(res->status, 400) << path;
    EXPECT_LT(res->status, 500) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << path;
    EXPECT_EQ(res->body.find("not a page"), std::string::npos) << path;
  }
  // Index 1 is the last page; both its page and its thumbnail come back as JPEG.
  for (const std::string path : {"/api/page/1", "/api/thumb/1"}) {
    const auto res = Send("GET", path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg") << path;
  }
}

// Each malformed save gets its own status and a JSON object with an "error" member; the results
// file must be byte-for-byte what it was before.
TEST_F(ReviewServerTest, MalformedSavesGetAClearErrorAndChangeNothing) {
  const std::string before = ReadFile(results_);
  const nlohmann::json good = {{20, 20}, {200, 20}, {200, 150}, {20, 150}};
  const auto photosWith = [](const nlohmann::json& photo) {
    return nlohmann::json{{"page", 0}, {"photos", {photo}}}.dump();
  };
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"oversized", std::string(Tool::kMaxRequestBytes + 1, ' '), 413},
      {"empty", "", 400},
      {"not JSON", "{page: 0", 400},
      {"an array", "[1, 2]", 400},
      {"no page", nlohmann::json{{"photos", nlohmann::json::array()}}.dump(), 400},
      {"page out of range", SaveBody(good, 2), 400},
      {"negative page", SaveBody(good, -1), 400},
      {"page as text", R"({"page": "0", "photos": []})", 400},
      {"no photos", R"({"page": 0})", 400},
      {"photos not an array", R"({"page": 0, "photos": {}})", 400},
      {"three corners", SaveBody({{0, 0}, {10, 0}, {10, 10}}), 400},
      {"corner as text", SaveBody({{0, 0}, {10, 0}, {10, 10}, {"0", 10}}), 400},
      {"corner with three values", SaveBody({{0, 0, 0}, {10, 0}, {10, 10}, {0, 10}}), 400},
      {"infinite corner", R"({"page":0,"photos":[{"corners":[[1e999,0],[1,0],[1,1],[0,1]]}]})",
       400},
      {"corner far right", SaveBody({{0, 0}, {kPageWidth + 60, 0}, {10, 10}, {0, 10}}), 400},
      {"corner far above", SaveBody({{0, -60}, {10, 0}, {10, 10}, {0, 10}}), 400},
      {"unknown edge", photosWith({{"corners", good}, {"edge", "middle"}}), 400},
      {"turn not a quarter", photosWith({{"corners", good}, {"rotate", 45}}), 400},
      {"turn as text", photosWith({{"corners", good}, {"rotate", "90"}}), 400},
      {"too many prints", TooManyPrints(good), 400},
  };
  for (const Case& c : cases) {
    const auto res = Send("POST", "/api/save", c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    const auto error = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_TRUE(error.is_object() && error.contains("error")) << c.what << ": " << res->body;
  }
  EXPECT_EQ(ReadFile(results_), before);
}

// Six threads each make eight saves, alternating between pages 0 and 1 by t % 2. Every line must
// still parse, there must be 48 correction lines and no warnings, and the server's view must equal
// the latest correction the file holds for each page.
TEST_F(ReviewServerTest, ConcurrentSavesEachAppendOneWholeLine) {
  constexpr int kThreads = 6;
  constexpr int kSavesEach = 8;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port_);
      for (int s = 0; s < kSavesEach; ++s) {
        // x = 10 + 10t + s with s below 8, so no two saves share corners, and a lost or swapped
        // line would show.
        const double x = 10 + t * 10 + s;
        const auto res = client.Post(
            "/api/save", {{"X-Fringe-Token", kToken}},
            SaveBody({{x, 10}, {x + 100, 10}, {x + 100, 90}, {x, 90}}, t % 2), "application/json");
        if (!res || res->status != 200) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);

  std::istringstream lines(ReadFile(results_));
  std::string line;
  int corrections = 0;
  while (std::getline(lines, line)) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // Two writes that interleaved would leave a torn line that fails to parse here.
    ASSERT_FALSE(j.is_discarded()) << line;
    corrections += j.value("correction", false) ? 1 : 0;
  }
  EXPECT_EQ(corrections, kThreads * kSavesEach);
  const Tool::ResultsFile read = Tool::ReadResultsFile(results_);
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(read.pages.size(), 2u);
  EXPECT_TRUE(read.pages[0].corrected && read.pages[1].corrected);

  // What the server holds now is what the file says.
  const auto pages = nlohmann::json::parse(Send("GET", "/api/pages")->body);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pages["pages"][i]["photos"][0]["corners"],
              Tool::QuadJson(read.pages[i].corrected->at(0).corners));
  }
}

}  // namespace
