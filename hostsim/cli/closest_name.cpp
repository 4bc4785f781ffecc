#include "hostsim/cli/closest_name.h"

#include <algorithm>

namespace kestrove_cli {

namespace {

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Optimal string alignment: Levenshtein with a swap of neighbours as one edit.
size_t NameDistance(std::string_view from, std::string_view to) {
  const size_t columns = to.size() + 1;
  std::vector<size_t> before_last(columns), last(columns), row(columns);
  for (size_t j = 0; j < columns; ++j) last[j] = j;
  for (size_t i = 1; i <= from.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j < columns; ++j) {
      const bool same = Folded(from[i - 1]) == Folded(to[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Folded(from[i - 1]) == Folded(to[j - 2]) &&
          Folded(from[i - 2]) == Folded(to[j - 1]))
        row[j] = std::min(row[j], before_last[j - 2] + 1);
    }
    std::swap(before_last, last);
    std::swap(last, row);
  }
  return last[to.size()];
}

std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& candidates) {
  const size_t most = std::max<size_t>(1, typed.size() / 3);
  size_t best = most + 1;
  std::vector<std::string> closest;
  for (const std::string& candidate : candidates) {
    const size_t distance = NameDistance(typed, candidate);
    // A candidate as far as its own length is no nearer than any other word.
    if (distance > most || distance >= std::max(typed.size(), candidate.size())) continue;
    if (distance < best) {
      best = distance;
      closest.clear();
    }
    if (distance == best && std::find(closest.begin(), closest.end(), candidate) == closest.end())
      closest.push_back(candidate);
  }
  return closest;
}

std::string DidYouMean(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (size_t index = 0; index < names.size(); ++index) {
    if (index > 0) text += index + 1 == names.size() ? " or " : ", ";
    // As a line would give it: in double quotes when it holds a blank.
    const char quote = names[index].find(' ') == std::string::npos ? '\'' : '"';
    text += quote + names[index] + quote;
  }
  return text + "?";
}

}  // namespace kestrove_cli
