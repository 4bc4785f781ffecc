/*
 * Hands out names of the form base.N from one set of taken names; existing names have to be taken
 * before the first number is asked for.
 */
#include "hostsim/cli/numbered_names.h"

#include "hostsim/host_scene.h"

namespace kestrove_cli {

void NumberedNames::Take(std::string_view name) {
  taken_.emplace(name);
}

std::string NumberedNames::Numbered(std::string_view base) {
  // A reference, so next++ below moves the stored number and a later call for this base resumes
  // there.
  int64_t& next = next_number_.try_emplace(std::string(base), 1).first->second;
  std::string name;
  do {
    name = std::string(base) + "." + hostsim::IntegerText(next++);
  } while (taken_.contains(name));
  taken_.insert(name);
  return name;
}

void MakeNamesUnique(std::vector<std::string>& names, std::string_view placeholder) {
  NumberedNames numbered;
  for (const std::string& name : names) numbered.Take(name);
  std::unordered_set<std::string> kept;
  for (std::string& name : names) {
    if (name.empty()) {
      name = numbered.Numbered(placeholder);
    } else if (!kept.insert(name).second) {
      name = numbered.Numbered(name);
    }
  }
}

}  // namespace kestrove_cli
