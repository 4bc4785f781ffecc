// A tag as a user works it: its parameters, its buttons and its panel.
#include "hostsim/cli/action_handlers.h"
#include "hostsim/host_scene.h"

namespace kestrove_cli {

namespace {

// The panel takes only the values its description allows: an integer within
// its MIN and MAX.
ActionError CheckDeclaredRange(const ScriptSession& session, int32_t id, std::string_view text,
                               int32_t value) {
  // A parameter the description does not declare, or one of another kind than integer, passes here
  // unchecked.
  const hostsim::DescriptionParameter* declared = session.DeclaredParameter(id);
  if (declared == nullptr || declared->kind != hostsim::ParameterKind::kInteger) return std::nullopt;
  // A limit that is not set refuses nothing, and both limits are inclusive: with limits 1 and 10,
  // the values 1 and 10 pass and 11 is refused.
  const bool below = declared->minimum && value < *declared->minimum;
  const bool above = declared->maximum && value > *declared->maximum;
  if (!below && !above) return std::nullopt;
  // At least one limit is set from here on, since one of them was broken. The last branch may
  // therefore read maximum without testing it.
  std::string range;
  if (declared->minimum && declared->maximum) {
    range = "from " + std::to_string(*declared->minimum) + " to " + std::to_string(*declared->maximum);
  } else if (declared->minimum) {
    range = "of at least " + std::to_string(*declared->minimum);
  } else {
    range = "of at most " + std::to_string(*declared->maximum);
  }
  return "a value " + range + " for " + declared->symbol + " (its description's limits), got '" +
         std::string(text) + "'";
}

// Set writes a number: what holds none is refused with the action that
// edits it, rather than overwritten with a number that means nothing.
ActionError CheckHoldsAValue(const ScriptSession& session, int32_t id) {
  const std::string expected = "a parameter that holds a value for PARAMETER, but ";
  // A declared parameter is judged by its kind alone. The question whether the element holds a
  // value is put only for an id that the description lacks.
  if (const hostsim::DescriptionParameter* declared = session.DeclaredParameter(id)) {
    const std::optional<std::string_view> refused = KindSetRefuses(declared->kind);
    if (!refused) return std::nullopt;
    return expected + declared->symbol + " is " + std::string(*refused);
  }
  const std::string element = session.ValuelessElement(id);
  if (element.empty()) return std::nullopt;
  return expected + session.SymbolOf(id) + " is " + element + ": it holds no value";
}

// Resolves the tag first and the button second, so when both names are wrong the error is about
// the tag. An empty ActionError means success, here as in the other handlers.
ActionError Press(ScriptSession& session, const std::string& tag_name, std::string_view button) {
  HostNode* tag = nullptr;
  int32_t id = 0;
  if (ActionError error = session.Tag(tag_name, &tag)) return error;
  if (ActionError error = session.ParameterId(button, ParameterNames::kButtons, &id)) return error;
  // The panel has no button to press for anything else.
  const hostsim::DescriptionParameter* declared = session.DeclaredParameter(id);
  // A name can resolve to an id that no description entry backs, so the pointer needs this test
  // before its kind is read.
  if (declared == nullptr)
    return "a button of the description for BUTTON, but '" + std::string(button) + "' is not in it";
  if (declared->kind != hostsim::ParameterKind::kButton)
    return "a button of the description for BUTTON, but " + declared->symbol + " is a parameter of kind " +
           hostsim::ParameterKindName(declared->kind);
  session.scene().PressButton(tag, id);
  return std::nullopt;
}

}  // namespace

// Reads arguments[0] to arguments[2] without testing the count, so the caller must pass a tag, a
// parameter and a value. Every check that can refuse comes before SetTagParameter, so a refused
// action sets nothing.
ActionError SetParameter(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  int32_t id = 0;
  int32_t value = 0;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  if (ActionError error = session.ParameterId(arguments[1], ParameterNames::kAny, &id)) return error;
  if (ActionError error = CheckHoldsAValue(session, id)) return error;
  const hostsim::DescriptionParameter* declared = session.DeclaredParameter(id);
  // A drop-down of fixed entries is set as its panel shows them: by label.
  if (declared != nullptr && declared->kind == hostsim::ParameterKind::kCycle && !declared->entries.empty()) {
    if (ActionError error = ParseEntry(arguments[2], *declared, &value)) return error;
  } else {
    // A cycle without entries in its description lands here too and takes a plain number, as there
    // is no label to match.
    if (ActionError error = ParseWholeNumber(arguments[2], "VALUE", &value)) return error;
    if (ActionError error = CheckDeclaredRange(session, id, arguments[2], value)) return error;
  }
  session.scene().SetTagParameter(tag, id, value);
  if (declared != nullptr) {
    // A value outside the entries is still set and only noted. The effects of setting it are shown
    // first, so that the note follows them.
    if (const std::optional<std::string> outside = OutsideEntries(*declared, value)) {
      session.ShowNewEffects();
      session.output().Note(*outside);
    }
  }
  return std::nullopt;
}

ActionError PressButton(ScriptSession& session, const ActionArguments& arguments) {
  return Press(session, arguments[0], arguments[1]);
}

// With one argument the whole panel is asked for; a second argument narrows it to the parameter it
// names.
ActionError ShowPanel(ScriptSession& session, const ActionArguments& arguments) {
  HostNode* tag = nullptr;
  std::optional<int32_t> only;
  if (ActionError error = session.Tag(arguments[0], &tag)) return error;
  if (arguments.size() > 1) {
    int32_t id = 0;
    if (ActionError error = session.ParameterId(arguments[1], ParameterNames::kAny, &id)) return error;
    only = id;
  }
  const hostsim::Panel panel = session.scene().BuildPanel(tag, only);
  // Effects raised while the panel was being built are shown before it, so they stand beside the
  // action's echo and not after the panel's lines.
  session.ShowNewEffects();
  session.output().Panel(arguments[0], panel);
  return std::nullopt;
}

}  // namespace kestrove_cli
