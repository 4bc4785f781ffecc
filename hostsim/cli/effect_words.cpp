/*
 * Maps enum values to string literals, so the returned pointers stay valid for the whole run and
 * callers free nothing.
 */
#include "hostsim/cli/effect_words.h"

namespace kestrove_cli {

const char* RouteName(hostsim::WriteRoute route) {
  switch (route) {
    case hostsim::WriteRoute::kSetParameter:
      return "set_parameter";
    case hostsim::WriteRoute::kContainer:
      return "container";
    case hostsim::WriteRoute::kUser:
      return "user";
    case hostsim::WriteRoute::kAnimation:
      return "animation";
  }
  // Reached by a value outside the cases above, such as one cast from an integer.
  return "unknown";
}

const char* TrackActionName(hostsim::TrackAction action) {
  return action == hostsim::TrackAction::kInserted ? "inserted" : "removed";
}

const char* KeyActionName(hostsim::KeyAction action) {
  return action == hostsim::KeyAction::kAdded ? "added" : "value set";
}

}  // namespace kestrove_cli
