#include "hostsim/cli/closest_name.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kestrove_cli {

namespace {

char Folded(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// How a name is spelt for a distance: symbols join words with '_', labels
// with blanks, actions with '-'.
char Spelt(char c) {
  return c == '_' || c == '-' ? ' ' : Folded(c);
}

// How far typed is from name when ClosestNames would take it; none otherwise.
std::optional<size_t> NearDistance(std::string_view typed, std::string_view name) {
  const std::string_view compared = typed.substr(0, kComparedNameLength);
  const size_t most = std::max<size_t>(1, compared.size() / 3);
  const size_t distance = NameDistance(compared, name, most);
  if (distance > most || distance >= std::max(compared.size(), std::min(name.size(), kComparedNameLength)))
    return std::nullopt;
  return distance;
}

// The start, up to and with its last '_', that every candidate's first name shares.
std::string_view SharedPrefix(const std::vector<std::vector<std::string>>& candidates) {
  std::string_view prefix;
  bool first = true;
  for (const std::vector<std::string>& names : candidates) {
    if (names.empty()) continue;
    const std::string_view name = names.front();
    if (first) {
      prefix = name;
      first = false;
    }
    size_t same = 0;
    while (same < prefix.size() && same < name.size() && prefix[same] == name[same]) ++same;
    prefix = prefix.substr(0, same);
  }
  const size_t last = prefix.rfind('_');
  return last == std::string_view::npos ? std::string_view() : prefix.substr(0, last + 1);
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
      const bool same = Spelt(from[i - 1]) == Spelt(to[j - 1]);
      size_t cell = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Spelt(from[i - 1]) == Spelt(to[j - 2]) && Spelt(from[i - 2]) == Spelt(to[j - 1]))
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

std::vector<size_t> ClosestCandidates(std::string_view typed,
                                      const std::vector<std::vector<std::string>>& candidates) {
  const std::string_view prefix = SharedPrefix(candidates);
  const bool typed_has_prefix = !prefix.empty() && typed.size() > prefix.size() &&
                                SameNameIgnoringCase(typed.substr(0, prefix.size()), prefix);
  const std::string_view short_typed = typed_has_prefix ? typed.substr(prefix.size()) : typed;
  std::vector<std::pair<size_t, size_t>> near;  // distance, index
  for (size_t index = 0; index < candidates.size(); ++index) {
    std::optional<size_t> nearest;
    const auto weigh = [&](std::string_view from, std::string_view name) {
      const std::optional<size_t> distance = NearDistance(from, name);
      if (distance && (!nearest || *distance < *nearest)) nearest = distance;
    };
    for (const std::string& name : candidates[index]) {
      const bool name_has_prefix = !prefix.empty() && name.starts_with(prefix) && name.size() > prefix.size();
      const std::string_view short_name =
          name_has_prefix ? std::string_view(name).substr(prefix.size()) : std::string_view(name);
      // A name of the family is compared whole and without the prefix; any
      // other (a label) only with what typed adds to the prefix.
      if (name_has_prefix || !typed_has_prefix) weigh(typed, name);
      if (name_has_prefix || typed_has_prefix) weigh(short_typed, short_name);
    }
    if (nearest) near.emplace_back(*nearest, index);
  }
  // By distance, ties by index: in the candidates' order.
  std::sort(near.begin(), near.end());
  std::vector<size_t> closest;
  for (const auto& [distance, index] : near) {
    if (closest.size() == kMostCandidates || distance > near.front().first + kFartherCandidates) break;
    closest.push_back(index);
  }
  return closest;
}

std::string QuotedName(std::string_view name) {
  const char quote = name.find(' ') == std::string_view::npos ? '\'' : '"';
  return quote + std::string(name) + quote;
}

std::string DidYouMean(const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back(QuotedName(name));
  return DidYouMeanWritten(quoted);
}

std::string DidYouMeanWritten(const std::vector<std::string>& suggestions) {
  if (suggestions.empty()) return {};
  std::string text = "; did you mean ";
  for (size_t index = 0; index < suggestions.size(); ++index) {
    if (index > 0) text += index + 1 == suggestions.size() ? " or " : ", ";
    text += suggestions[index];
  }
  return text + "?";
}

}  // namespace kestrove_cli
