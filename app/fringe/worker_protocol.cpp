// Encoding and decoding the worker protocol's lines.
#include "app/fringe/worker_protocol.h"

#include <unistd.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/fringe/result_json.h"

namespace Tool {

namespace {

// Writes the JSON on one line with no indentation, so no newline can split a message. Bytes that
// are not valid UTF-8 are replaced instead of making dump throw, which is why paths travel
// hex-encoded.
std::string Dump(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Only lowercase digits are accepted, matching what HexEncode writes. Any other character throws,
// so a damaged line fails to parse instead of decoding to wrong bytes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::runtime_error("bad hex digit");
}

}  // namespace

// Each byte becomes two lowercase digits, high nibble first: 'A' (65) gives "41". An empty string
// encodes to an empty string.
std::string HexEncode(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string HexDecode(const std::string& hex) {
  // The length is checked before any digit is read, so a truncated field fails as a whole.
  if (hex.size() % 2 != 0) throw std::runtime_error("odd hex length");
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    // For "41": 4 * 16 + 1 = 65, giving 'A'.
    out += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
  }
  return out;
}

std::string SetupLine(const std::string& modulePath, const PageSettings& settings,
                      unsigned pageThreads) {
  nlohmann::json s = ToJson(settings);
  // The output folder is a path too, so it replaces the plain field that ToJson wrote.
  s["output_dir"] = HexEncode(settings.outputDir);
  return Dump({{"module", HexEncode(modulePath)},
               {"settings", s},
               {"coordinator", ::getpid()},
               {"page_threads", pageThreads}});
}

void ParseSetupLine(const std::string& line, std::string& modulePath, PageSettings& settings,
                    int& coordinator, unsigned& pageThreads) {
  const nlohmann::json j = nlohmann::json::parse(line);
  // at() throws on a missing key; RunWorker catches that and answers with a fatal line.
  coordinator = j.at("coordinator").get<int>();
  pageThreads = j.at("page_threads").get<unsigned>();
  modulePath = HexDecode(j.at("module").get<std::string>());
  settings = SettingsFromJson(j.at("settings"));
  // SettingsFromJson has read the hex text as the folder, so it is decoded here, after the
  // settings are parsed.
  settings.outputDir = HexDecode(settings.outputDir);
}

std::string JobLine(size_t id, const PageTask& task) {
  return Dump({{"id", id},
               {"path", HexEncode(task.path)},
               {"display", HexEncode(task.display)},
               {"stem", HexEncode(task.outStem)},
               {"page", task.page}});
}

std::pair<size_t, PageTask> ParseJobLine(const std::string& line) {
  const nlohmann::json j = nlohmann::json::parse(line);
  return {j.at("id").get<size_t>(),
          PageTask{HexDecode(j.at("path").get<std::string>()),
                   HexDecode(j.at("display").get<std::string>()),
                   HexDecode(j.at("stem").get<std::string>()), j.value("page", 0)}};
}

std::string ReplyLine(size_t id, const PageResult& result) {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["result"] = ToJson(result);
  // ordered_json keeps "id" ahead of "result" in the text. The dump options are the same as in
  // Dump.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string FatalLine(const std::string& reason) {
  return Dump({{"fatal", reason}});
}

Reply ParseReplyLine(const std::string& line) {
  const nlohmann::json j = nlohmann::json::parse(line);
  Reply r;
  // A fatal line is checked first and carries no id; any other line needs both "id" and "result".
  if (j.contains("fatal")) {
    r.fatal = j.at("fatal").get<std::string>();
    return r;
  }
  r.id = j.at("id").get<size_t>();
  r.result = ResultFromJson(j.at("result"));
  return r;
}

}  // namespace Tool
