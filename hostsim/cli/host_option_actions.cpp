// How the host answers the plug-in: options that take effect at the next
// load or call, and fault points armed to fail. Each that can make the
// plug-in's start fail tells the session a refused start is asked for.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "hostsim/cli/action_handlers.h"

namespace kestrove_cli {

ActionError WithholdLibrary(ScriptSession& session, const ActionArguments& arguments) {
  hostsim::HostOptions& options = session.plugin().options();
  const std::string& library = arguments[0];
  if (library == "descriptions" || library == "1000467") {
    options.provide_description_library = false;
  } else if (library == "include-lists" || library == "1009290") {
    options.provide_include_list_library = false;
  } else {
    return "descriptions, include-lists, 1000467 or 1009290 for LIBRARY, got '" + library + "'";
  }
  session.NoteRefusalAsked();
  return std::nullopt;
}

ActionError RefuseRegistrations(ScriptSession& session, const ActionArguments&) {
  session.plugin().options().refuse_registrations = true;
  session.NoteRefusalAsked();
  return std::nullopt;
}

ActionError SetInterfaceVersion(ScriptSession& session, const ActionArguments& arguments) {
  if (ActionError error = ParseWholeNumber(arguments[0], "N", &session.plugin().options().interface_version))
    return error;
  session.NoteRefusalAsked();
  return std::nullopt;
}

ActionError PassNoLibraryPath(ScriptSession& session, const ActionArguments&) {
  session.plugin().options().pass_library_path = false;
  session.NoteRefusalAsked();
  return std::nullopt;
}

ActionError SetStartupFolder(ScriptSession& session, const ActionArguments& arguments) {
  session.plugin().options().startup_folder = arguments[0];
  return std::nullopt;
}

// The protection is set up as the library opens, so it can only be left
// off before that.
ActionError LeaveGlobalsWritable(ScriptSession& session, const ActionArguments&) {
  if (session.plugin_open()) return "no plug-in loaded yet (its global data is protected as it opens)";
  session.plugin().options().protect_global_data = false;
  return std::nullopt;
}

namespace {

bool IsCodeDirectoryHash(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

}  // namespace

// The signature is checked as the library opens, so the cdhash it must have
// is given before that: as its digits, or as the file the build records it in.
ActionError RequireCodeDirectoryHash(ScriptSession& session, const ActionArguments& arguments) {
  if (session.plugin_open()) return "no plug-in loaded yet (its code signature is checked as it opens)";
  std::string hash = arguments[0];
  if (!IsCodeDirectoryHash(hash)) {
    std::ifstream file(arguments[0]);
    if (!file) return "64 hex digits or a file holding them for HASH, got '" + arguments[0] + "'";
    hash.clear();
    file >> hash;
    if (!IsCodeDirectoryHash(hash)) return "a cdhash (64 hex digits) in " + arguments[0] + ", found none";
  }
  std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::tolower(c); });
  session.plugin().options().code_directory_hash = hash;
  return std::nullopt;
}

ActionError ArmFault(ScriptSession& session, const ActionArguments& arguments) {
  const std::optional<hostsim::FaultPoint> point = hostsim::FaultPointFromName(arguments[0]);
  if (!point) {
    std::string names;
    for (int index = 0; index < hostsim::kFaultPointCount; ++index)
      names += (index == 0 ? "" : ", ") +
               std::string(hostsim::FaultPointName(static_cast<hostsim::FaultPoint>(index)));
    return "a fault point for POINT (" + names + "), got '" + arguments[0] + "'";
  }
  if (arguments[1] == "off") {
    if (arguments.size() > 2) return "nothing after 'off', got '" + arguments[2] + "'";
    session.observation().faults().Disarm(*point);
    return std::nullopt;
  }
  int32_t nth = 0;
  if (ActionError error = ParseWholeNumber(arguments[1], "NTH", &nth)) return error;
  if (nth < 1) return "a call count of 1 or more for NTH, got '" + arguments[1] + "'";
  const bool and_later = arguments.size() > 2;
  if (and_later && arguments[2] != "and-later")
    return "'and-later' or nothing after NTH, got '" + arguments[2] + "'";
  session.observation().faults().Arm(*point, nth, and_later);
  session.NoteRefusalAsked();
  return std::nullopt;
}

}  // namespace kestrove_cli
