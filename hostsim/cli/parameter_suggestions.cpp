#include "hostsim/cli/parameter_suggestions.h"

#include <vector>

#include "hostsim/cli/closest_name.h"
#include "hostsim/cli/script_actions.h"

namespace kestrove_cli {

namespace {

// A symbol is one word of capitals, digits and '_'.
bool InSymbolForm(std::string_view name) {
  if (name.find('_') == std::string_view::npos) return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

bool IsWordLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether text names word as a whole, not as a part of a longer word.
bool NamesWord(std::string_view text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !IsWordLetter(text[at - 1])) && (end == text.size() || !IsWordLetter(text[end])))
      return true;
  }
  return false;
}

// The button an action presses, as its summary names it by symbol or label.
const hostsim::DescriptionParameter* ButtonPressedBy(const ScriptAction& action,
                                                     const hostsim::DescriptionResource& description) {
  for (const hostsim::DescriptionParameter& parameter : description.parameters) {
    if (parameter.kind != hostsim::ParameterKind::kButton) continue;
    if (NamesWord(action.summary, parameter.symbol) ||
        (!parameter.label.empty() && NamesWord(action.summary, parameter.label)))
      return &parameter;
  }
  return nullptr;
}

}  // namespace

std::string ParameterSuggestions(std::string_view typed, const hostsim::DescriptionResource& description,
                                 bool buttons_only) {
  std::vector<const hostsim::DescriptionParameter*> parameters;
  std::vector<std::vector<std::string>> names;
  for (const hostsim::DescriptionParameter& parameter : description.parameters) {
    if (buttons_only && parameter.kind != hostsim::ParameterKind::kButton) continue;
    parameters.push_back(&parameter);
    names.push_back({parameter.symbol, parameter.label});
  }
  std::vector<std::string> suggestions;
  const bool by_symbol = InSymbolForm(typed);
  for (const size_t index : ClosestCandidates(typed, names)) {
    const hostsim::DescriptionParameter& parameter = *parameters[index];
    if (by_symbol || parameter.label.empty()) {
      suggestions.push_back(QuotedName(parameter.symbol) +
                            (parameter.label.empty() ? "" : " (\"" + parameter.label + "\")"));
    } else {
      suggestions.push_back(QuotedName(parameter.label));
    }
  }
  // A name near an action's is most likely that action, typed where a
  // parameter goes: "press blink Bake". A symbol is not.
  if (by_symbol) return DidYouMeanWritten(suggestions);
  for (const std::string& name : ClosestNames(typed, ScriptActionNames())) {
    std::string suggestion = "the action '" + name + "'";
    if (const hostsim::DescriptionParameter* button = ButtonPressedBy(*FindScriptAction(name), description))
      suggestion += ", which presses " + QuotedName(button->label.empty() ? button->symbol : button->label);
    suggestions.push_back(suggestion);
  }
  return DidYouMeanWritten(suggestions);
}

}  // namespace kestrove_cli
