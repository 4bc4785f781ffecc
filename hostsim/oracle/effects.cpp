/*
 * Turns recorded effects into text lines and JSON lines and picks effects out of the log by kind.
 * EffectText and EffectJson both switch on the effect's kind, and the kind decides what the shared
 * fields mean: node may hold an object's name, a plug-in's name or a fault point's name, and
 * number may hold flags, a size or a call count. A field must therefore be read together with its
 * kind. Texts passes the selected effects through EffectText, while OfKind hands back the effects
 * themselves, both in the order of recording.
 */
#include "hostsim/oracle/effects.h"

#include <nlohmann/json.hpp>

namespace hostsim {

namespace {

// std::visit compiles only if the visitor accepts all the alternatives of Datum, so a new
// alternative needs a decision here. An empty datum becomes JSON null.
nlohmann::json DatumJson(const Datum& datum) {
  struct Visitor {
    nlohmann::json operator()(std::monostate) const { return nullptr; }
    nlohmann::json operator()(int32_t value) const { return value; }
    nlohmann::json operator()(double value) const { return value; }
    nlohmann::json operator()(const HostTime& value) const {
      // The library reads a braced list of pairs that each begin with a string as an object, so
      // 1/30 becomes {"denominator":1...} style members keyed by name, not an array. Keeping the
      // two integers avoids the rounding of a division.
      return {{"numerator", value.numerator}, {"denominator", value.denominator}};
    }
    nlohmann::json operator()(const std::string& value) const { return value; }
  };
  return std::visit(Visitor{}, datum);
}

std::string Location(const Effect& effect) {
  return effect.file + ":" + IntegerText(effect.line);
}

}  // namespace

// There is no default label, so a compiler that checks switches over enums can point out a kind
// left without a name. The return after the switch serves a value outside the enumerators.
std::string EffectKindName(EffectKind kind) {
  switch (kind) {
    case EffectKind::kConsoleLine:
      return "console";
    case EffectKind::kParameterWrite:
      return "parameter_write";
    case EffectKind::kDirtyMark:
      return "dirty";
    case EffectKind::kCritical:
      return "critical";
    case EffectKind::kHostMessage:
      return "host_message";
    case EffectKind::kTrackChange:
      return "track";
    case EffectKind::kKeyChange:
      return "key";
    case EffectKind::kRegistration:
      return "registration";
    case EffectKind::kAllocationFailure:
      return "allocation_failure";
    case EffectKind::kFaultInjected:
      return "fault";
    case EffectKind::kResourceFreed:
      return "resource_freed";
    case EffectKind::kBreach:
      return "breach";
  }
  return "unknown";
}

std::string EffectText(const Effect& e) {
  switch (e.kind) {
    case EffectKind::kConsoleLine:
      return "console: " + e.text;
    case EffectKind::kParameterWrite:
      return "write " + e.node + " " + IntegerText(e.id) + " = " + DatumText(e.value) + " (" + e.text + ")";
    case EffectKind::kDirtyMark:
      return "dirty " + e.node + " flags " + IntegerText(e.number);
    case EffectKind::kCritical:
      return "critical: " + e.text + " at " + Location(e);
    case EffectKind::kHostMessage:
      return "host: " + e.text;
    case EffectKind::kTrackChange:
      return "track " + e.node + " " + IntegerText(e.id) + " " + e.text;
    // Only the action text "added" leaves the value out; other actions append it. An effect
    // without a time is shown at 0/1.
    case EffectKind::kKeyChange:
      return "key " + e.node + " " + IntegerText(e.id) + " " + e.text + " at " +
             TimeText(e.time.value_or(HostTime{0, 1})) +
             (e.text == "added" ? std::string() : " = " + DatumText(e.value));
    // Here number is the accepted flag and node the plug-in's name. With id 5, node Spin, number 0
    // and text "id taken" the line reads: registration refused 5 "Spin": id taken.
    case EffectKind::kRegistration:
      return (e.number != 0 ? "registered " : "registration refused ") + IntegerText(e.id) + " \"" + e.node +
             "\"" + (e.text.empty() ? std::string() : ": " + e.text);
    case EffectKind::kAllocationFailure:
      return "allocation failed: " + IntegerText(e.number) + " bytes at " + Location(e);
    case EffectKind::kFaultInjected:
      return "fault: " + e.node + " call " + IntegerText(e.number) + " failed";
    case EffectKind::kResourceFreed:
      return "resource freed with " + IntegerText(e.number);
    case EffectKind::kBreach:
      return "BREACH: " + e.text;
  }
  return "unknown effect";
}

// The object starts with the kind and gains the keys of that kind. The library's default object
// sorts its keys, so the order of the assignments does not show in the output. An indent of -1
// keeps the result on one line, and line breaks inside strings are escaped, so one effect stays
// one line.
std::string EffectJson(const Effect& e) {
  nlohmann::json json = {{"kind", EffectKindName(e.kind)}};
  switch (e.kind) {
    case EffectKind::kConsoleLine:
    case EffectKind::kHostMessage:
    case EffectKind::kBreach:
      json["text"] = e.text;
      break;
    case EffectKind::kParameterWrite:
      json["node"] = e.node;
      json["id"] = e.id;
      json["value"] = DatumJson(e.value);
      json["route"] = e.text;
      break;
    case EffectKind::kDirtyMark:
      json["node"] = e.node;
      json["flags"] = e.number;
      break;
    case EffectKind::kCritical:
      json["text"] = e.text;
      json["file"] = e.file;
      json["line"] = e.line;
      break;
    case EffectKind::kTrackChange:
      json["node"] = e.node;
      json["id"] = e.id;
      json["action"] = e.text;
      break;
    case EffectKind::kKeyChange:
      json["node"] = e.node;
      json["id"] = e.id;
      json["action"] = e.text;
      json["time"] = DatumJson(e.time.value_or(HostTime{0, 1}));
      // Unlike the text form, this is written for an added key too, as null when the datum is
      // empty.
      json["value"] = DatumJson(e.value);
      break;
    case EffectKind::kRegistration:
      json["id"] = e.id;
      json["name"] = e.node;
      json["accepted"] = e.number != 0;
      json["reason"] = e.text;
      break;
    case EffectKind::kAllocationFailure:
      json["size"] = e.number;
      json["file"] = e.file;
      json["line"] = e.line;
      break;
    case EffectKind::kFaultInjected:
      json["point"] = e.node;
      json["call"] = e.number;
      break;
    case EffectKind::kResourceFreed:
      json["value"] = e.number;
      break;
  }
  // The key is left out when there is no document, so a reader must treat it as optional.
  if (!e.document.empty()) json["document"] = e.document;
  // Node names come from scripts and files: bytes that are not UTF-8 become U+FFFD.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Effect> EffectLog::OfKind(EffectKind kind) const {
  std::vector<Effect> matching;
  for (const Effect& effect : effects_) {
    if (effect.kind == kind) matching.push_back(effect);
  }
  return matching;
}

// Without a kind all the logged effects are taken; the test order keeps an empty optional from
// being dereferenced.
std::vector<std::string> EffectLog::Texts(std::optional<EffectKind> kind) const {
  std::vector<std::string> texts;
  for (const Effect& effect : effects_) {
    if (!kind || effect.kind == *kind) texts.push_back(EffectText(effect));
  }
  return texts;
}

}  // namespace hostsim
