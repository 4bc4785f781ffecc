// The records of a run with --json: one JSON object a line.
#ifndef KESTROVE_TESTS_SUPPORT_JSON_RECORDS_H
#define KESTROVE_TESTS_SUPPORT_JSON_RECORDS_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kestrove_test {

// Every line of out parsed; a line that is not JSON is a discarded value.
std::vector<nlohmann::json> JsonRecords(const std::string& out);

// The records of kind, in order.
std::vector<nlohmann::json> OfKind(const std::vector<nlohmann::json>& records, const std::string& kind);

}  // namespace kestrove_test

#endif
