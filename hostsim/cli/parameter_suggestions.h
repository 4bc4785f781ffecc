// What a mistyped PARAMETER or BUTTON may have meant: a parameter of the
// description by its symbol or its label, or an action that presses a button.
#ifndef KESTROVE_HOSTSIM_CLI_PARAMETER_SUGGESTIONS_H
#define KESTROVE_HOSTSIM_CLI_PARAMETER_SUGGESTIONS_H

#include <string>
#include <string_view>

#include "hostsim/host_plugin.h"

namespace kestrove_cli {

// "; did you mean 'SYMBOL' ("Label") or the action 'NAME', which presses
// "Label"?", the nearest first; empty for none. A parameter is written as
// typed was: by its symbol (with its label) for a name in a symbol's form,
// else by its label. With buttons_only only buttons are suggested.
std::string ParameterSuggestions(std::string_view typed, const hostsim::DescriptionResource& description,
                                 bool buttons_only);

}  // namespace kestrove_cli

#endif
