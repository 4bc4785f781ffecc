#include "hostsim/cli/closest_name.h"

#include <algorithm>

namespace kestrove_cli {

namespace {

char Folded(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

}  // namespace

// Optimal string alignment: Levenshtein with a swap of neighbours as one
// edit. Only the cells within most of the diagonal can hold most or less;
// the others count as most + 1.
size_t NameDistance(std::string_view from, std::string_view to, size_t most) {
  from = from.substr(0, kComparedNameLength);
  to = to.substr(0, kComparedNameLength);
  const size_t over = most + 1;
  if ((from.size() > to.size() ? from.size() - to.size() : to.size() - from.size()) > most) return over;
  const size_t columns = to.size() + 1;
  std::vector<size_t> before_last(columns, over), last(columns, over), row(columns, over);
  for (size_t j = 0; j < columns && j <= most; ++j) last[j] = j;
  for (size_t i = 1; i <= from.size(); ++i) {
    const size_t low = i > most ? i - most : 1;
    const size_t high = std::min(to.size(), i + most);
    std::fill(row.begin(), row.end(), over);
    row[0] = i <= most ? i : over;
    size_t least = row[0];
    for (size_t j = low; j <= high; ++j) {
      const bool same = Folded(from[i - 1]) == Folded(to[j - 1]);
      size_t cell = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Folded(from[i - 1]) == Folded(to[j - 2]) &&
          Folded(from[i - 2]) == Folded(to[j - 1]))
        cell = std::min(cell, before_last[j - 2] + 1);
      row[j] = std::min(cell, over);
      least = std::min(least, row[j]);
    }
    if (least > most) return over;
    std::swap(before_last, last);
    std::swap(last, row);
  }
  return std::min(last[to.size()], over);
}

bool SameNameIgnoringCase(std::string_view first, std::string_view second) {
  return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(),
                                                     [](char x, char y) { return Folded(x) == Folded(y); });
}

std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& candidates) {
  const std::string_view compared = typed.substr(0, kComparedNameLength);
  const size_t most = std::max<size_t>(1, compared.size() / 3);
  size_t best = most + 1;
  std::vector<std::string> closest;
  for (const std::string& candidate : candidates) {
    // Past the best so far it is no candidate: the count may stop there.
    const size_t distance = NameDistance(compared, candidate, best > most ? most : best);
    // A candidate as far as its own length is no nearer than any other word.
    if (distance > most ||
        distance >= std::max(compared.size(), std::min(candidate.size(), kComparedNameLength)))
      continue;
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
