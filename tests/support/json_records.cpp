/*
 * Splits a run's output into one JSON value per line and picks out records by kind.
 */
#include "tests/support/json_records.h"

#include <sstream>

namespace kestrove_test {

// Parsing throws nothing, so a bad line still takes its place and indexes match line numbers.
std::vector<nlohmann::json> JsonRecords(const std::string& out) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) records.push_back(nlohmann::json::parse(line, nullptr, false));
  return records;
}

std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& records, const std::string& kind) {
  std::vector<nlohmann::json> matching;
  for (const nlohmann::json& record : records) {
    // The object check comes first because value() throws on anything else.
    if (record.is_object() && record.value("kind", "") == kind) matching.push_back(record);
  }
  return matching;
}

}  // namespace kestrove_test
