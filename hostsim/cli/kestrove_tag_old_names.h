// The old names scripts written earlier may still use, each read as the name
// the tag has now. They are kept here and nowhere else; the JSON records keep
// no old key, since no reader of them needs one.
#ifndef KESTROVE_HOSTSIM_CLI_KESTROVE_TAG_OLD_NAMES_H
#define KESTROVE_HOSTSIM_CLI_KESTROVE_TAG_OLD_NAMES_H

#include <string_view>

namespace kestrove_cli {

struct OldSymbol {
  std::string_view old_name;
  std::string_view current_name;
};

inline constexpr OldSymbol kOldSymbols[] = {
    {"KESTROVE_BAKE_FOLLOWERS", "KESTROVE_BAKE_OBJECTS"},  // "Bake the objects too", id 1028
};

// The current name of an old symbol; any other text as it is.
constexpr std::string_view CurrentSymbol(std::string_view symbol) {
  for (const OldSymbol& old : kOldSymbols) {
    if (old.old_name == symbol) return old.current_name;
  }
  return symbol;
}

}  // namespace kestrove_cli

#endif  // KESTROVE_HOSTSIM_CLI_KESTROVE_TAG_OLD_NAMES_H
