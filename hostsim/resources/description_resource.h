// Reads a plug-in's description resource from its resource folder: the C
// header that numbers the symbols, the panel layout and the English labels.
//
// description/NAME.h - plain C, what the plug-in's source includes:
//   header    = { directive } "enum" "{" entry { "," entry } [ "," ] "}" ";" { directive }
//   entry     = SYMBOL "=" NUMBER                      ids are positive and unique
//   directive = "#ifndef" SYMBOL | "#define" SYMBOL | "#endif"   one per line, balanced
//
// description/NAME.res - the panel:
//   resource  = "CONTAINER" NAME SYMBOL "{" { group | parameter } "}"
//   group     = "GROUP" SYMBOL "{" { parameter } "}"      groups do not nest
//   parameter = KIND SYMBOL ( ";" | "{" { property } "}" )
//   KIND      = "BOOLEAN" | "INTEGER" | "BUTTON" | "CYCLE" | "INCLUDE_LIST"
//   property  = ( "MIN" | "MAX" ) NUMBER ";"             INTEGER only, each at most once, MIN <= MAX
//
// strings_en/description/NAME.str - one label per group and parameter:
//   table     = "STRINGTABLE" NAME "{" { label } "}"
//   label     = SYMBOL STRING ( ";" | "{" { NUMBER STRING ";" } "}" )   entries: CYCLE only, each value once
//
// Every SYMBOL after the header must be defined there, and the .res declares
// each one once. NAME is the resource's name. Comments are C's in all three
// files; strings take the escapes \" and \\ and stay on one line. A cycle's
// entries are the values its label block names; one without them gets its
// entries from the plug-in when the panel is built.
#ifndef KESTROVE_HOSTSIM_DESCRIPTION_RESOURCE_H
#define KESTROVE_HOSTSIM_DESCRIPTION_RESOURCE_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

enum class ParameterKind { kBoolean, kInteger, kButton, kCycle, kIncludeList };

// The kind as panels and their JSON name it: "boolean", "integer", "button", "cycle", "include_list".
const char* ParameterKindName(ParameterKind kind);

struct DescriptionParameter {
  int32_t id;
  std::string symbol;
  ParameterKind kind;
  std::string label;
  // The enclosing group's id, or 0 for a parameter placed directly in the container.
  int32_t group_id;
  // Limits an integer parameter declares; none for other kinds.
  std::optional<int32_t> minimum = std::nullopt;
  std::optional<int32_t> maximum = std::nullopt;
  // A cycle's fixed entries: value and label.
  std::map<int32_t, std::string> entries = {};
};

struct DescriptionGroup {
  int32_t id;
  std::string symbol;
  std::string label;
};

struct DescriptionResource {
  std::string name;
  std::vector<DescriptionGroup> groups;
  // In the order of the .res file.
  std::vector<DescriptionParameter> parameters;
  // Every symbol the header defines.
  std::map<std::string, int32_t> symbols;
  // The container's own symbol and id: the id of the type the description belongs to.
  std::string container_symbol;
  int32_t container_id = 0;
};

struct DescriptionParseResult {
  bool ok = false;
  DescriptionResource resource;
  // "FILE:LINE: message", FILE as built from resource_folder; LINE is 0 when
  // the file itself cannot be read.
  std::string error;
};

// resource_folder is the plug-in's res/ folder; reads description/NAME.h,
// description/NAME.res and strings_en/description/NAME.str, in that order.
DescriptionParseResult ParseDescriptionResource(const std::filesystem::path& resource_folder,
                                                const std::string& name);

}  // namespace hostsim

#endif  // KESTROVE_HOSTSIM_DESCRIPTION_RESOURCE_H
