// Names made unique among the objects or the tags of a document, for copies
// and for files that repeat a name: NAME.1, NAME.2, ..., the first number
// that no name has. Each name remembers how far its numbers are
// known to be taken, so that numbering n names takes about n lookups in all,
// however many share one name.
#ifndef KESTROVE_HOSTSIM_CLI_NUMBERED_NAMES_H
#define KESTROVE_HOSTSIM_CLI_NUMBERED_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrove_cli {

class NumberedNames {
 public:
  // A name some node has: no numbered name is made equal to it.
  void Take(std::string_view name);
  // base.N for the first N from 1 that no taken name has; taken from now on.
  std::string Numbered(std::string_view base);

 private:
  std::unordered_set<std::string> taken_;
  // Per base: every number below it is taken.
  std::unordered_map<std::string, int64_t> next_number_;
};

// names, each unique, in place: the first of a name keeps it, each later one
// becomes NAME.N, and an empty one PLACEHOLDER.N, numbered as copies are.
// Every name given is taken from the start, so a later "Lamp.1" keeps its
// name and a repeated "Lamp" before it becomes "Lamp.2".
void MakeNamesUnique(std::vector<std::string>& names, std::string_view placeholder);

}  // namespace kestrove_cli

#endif
