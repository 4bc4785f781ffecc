/*
 * Reads a parameter description from three files, a header of symbols, a layout and an English
 * string table, into one DescriptionResource. The order matters: the header fills the symbols in
 * which the layout looks up its ids, and the layout makes the groups and parameters that the
 * string table labels. Each parser walks its file's tokens through a cursor and returns the first
 * error with its line, or nothing. ParseDescriptionResource stops at the first failure, adds the
 * file's path to the message and empties the resource.
 */
#include "hostsim/resources/description_resource.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "hostsim/resources/resource_token_cursor.h"

namespace hostsim {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::error_code error;
  // The error_code overload keeps a failed lookup from throwing, and the test refuses folders,
  // which some systems let a stream open. An empty file is no failure and gives an empty string.
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) return std::nullopt;
  return text;
}

std::optional<int32_t> ParseInt32(const std::string& text) {
  // C reads a leading 0 as octal; refusing it keeps host and compiler agreeing on every id.
  const size_t first_digit = !text.empty() && text[0] == '-' ? 1 : 0;
  // "0" and "-0" pass, having a single digit; "010" and "-07" are refused.
  if (text.size() > first_digit + 1 && text[first_digit] == '0') return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  // Overflow and empty text show in status, trailing characters in stop: "12x" parses as 12 but
  // stops before the x.
  if (status != std::errc() || stop != end) return std::nullopt;
  return value;
}

// ---- description/NAME.h ----

MaybeError ParseDirective(TokenCursor& cursor, int32_t hash_line, int32_t previous_line,
                          std::vector<int32_t>* open_guards) {
  // previous_line is the line of the token taken before the '#', so an equal line means that
  // something stands in front of it.
  if (previous_line == hash_line) return ParseError{hash_line, "'#' must start its line"};
  std::string directive;
  int32_t line = 0;
  if (auto error =
          cursor.Expect(ResourceTokenKind::kIdentifier, "a directive after '#'", &directive, &line)) {
    return error;
  }
  if (line != hash_line) return ParseError{hash_line, "'#' without a directive"};
  if (directive == "ifndef" || directive == "define") {
    int32_t name_line = 0;
    // The name is required and then dropped: #define adds nothing to the symbols, which come from
    // the enum alone.
    if (auto error = cursor.Expect(ResourceTokenKind::kIdentifier, "a name after #" + directive, nullptr,
                                   &name_line)) {
      return error;
    }
    if (name_line != hash_line) return ParseError{hash_line, "#" + directive + " without a name"};
    // The line is kept so that ParseHeader can point at the innermost guard left open.
    if (directive == "ifndef") open_guards->push_back(hash_line);
  } else if (directive == "endif") {
    if (open_guards->empty()) return ParseError{hash_line, "#endif without #ifndef"};
    open_guards->pop_back();
  } else {
    return ParseError{hash_line, "unsupported directive #" + directive};
  }
  // With this, #define takes a name and no value: "#define A 1" is refused for the 1.
  if (!cursor.AtEnd() && cursor.Peek().line == hash_line) {
    return ParseError{hash_line,
                      "unexpected " + TokenCursor::Describe(cursor.Peek()) + " after #" + directive};
  }
  return std::nullopt;
}

// Reads SYMBOL = NUMBER pairs up to the closing brace, which it leaves for the caller. Every entry
// needs its number, and an empty enum is refused because the first symbol is required.
MaybeError ParseEnumEntries(TokenCursor& cursor, std::map<std::string, int32_t>* symbols) {
  // The reverse of symbols, so that an id used twice is reported with the name of its first owner.
  // One map per call is enough, as the header holds one enum.
  std::map<int32_t, std::string> symbol_of_id;
  for (;;) {
    std::string symbol;
    std::string number;
    int32_t line = 0;
    if (auto error = cursor.Expect(ResourceTokenKind::kIdentifier, "a symbol", &symbol, &line)) return error;
    if (auto error = cursor.ExpectPunctuation("=", "after " + symbol)) return error;
    if (auto error = cursor.Expect(ResourceTokenKind::kNumber, "the number of " + symbol, &number, nullptr)) {
      return error;
    }
    const std::optional<int32_t> id = ParseInt32(number);
    if (!id) return ParseError{line, "bad number " + Quote(number) + " for " + symbol};
    // The layout uses group id 0 for a parameter outside any group, so no symbol may have it.
    if (*id <= 0) return ParseError{line, "id of " + symbol + " must be positive (0 means no id)"};
    if (symbols->count(symbol) != 0) return ParseError{line, symbol + " is defined twice"};
    if (const auto taken = symbol_of_id.find(*id); taken != symbol_of_id.end()) {
      return ParseError{line, "id " + number + " of " + symbol + " is already taken by " + taken->second};
    }
    symbols->emplace(symbol, *id);
    symbol_of_id.emplace(*id, symbol);
    // Without a comma the entries end here, right or wrong; ParseHeader reports whatever stands in
    // place of the brace. With one, the brace may still follow: "A = 1, }" is accepted.
    if (!cursor.PeekIs(",")) return std::nullopt;
    cursor.Take();
    if (cursor.PeekIs("}")) return std::nullopt;
  }
}

MaybeError ParseHeader(const ResourceTokenizeResult& tokenized, std::map<std::string, int32_t>* symbols) {
  TokenCursor cursor(tokenized);
  std::vector<int32_t> open_guards;
  bool enum_seen = false;
  while (!cursor.AtEnd()) {
    // Must be read before Take, after which the last token taken is this one.
    const int32_t previous_line = cursor.LastTakenLine();
    const ResourceToken& token = cursor.Take();
    if (token.kind == ResourceTokenKind::kPunctuation && token.text == "#") {
      if (auto error = ParseDirective(cursor, token.line, previous_line, &open_guards)) return error;
    } else if (token.kind == ResourceTokenKind::kIdentifier && token.text == "enum") {
      if (enum_seen) return ParseError{token.line, "a second enum; the header holds one"};
      enum_seen = true;
      if (auto error = cursor.OpenBlock("after enum")) return error;
      if (auto error = ParseEnumEntries(cursor, symbols)) return error;
      if (!cursor.CloseBlock()) {
        if (cursor.AtEnd()) return cursor.EndOfFile("'}'");
        return ParseError{cursor.Peek().line,
                          "expected ',' or '}', found " + TokenCursor::Describe(cursor.Peek())};
      }
      if (auto error = cursor.ExpectPunctuation(";", "after the enum")) return error;
    } else {
      return ParseError{token.line,
                        "unexpected " + TokenCursor::Describe(token) + ", expected enum or a directive"};
    }
  }
  if (!open_guards.empty()) return ParseError{open_guards.back(), "#ifndef without #endif"};
  if (!enum_seen) return ParseError{tokenized.last_line, "no enum of symbols"};
  return std::nullopt;
}

// ---- description/NAME.res ----

std::optional<ParameterKind> KindOfKeyword(const std::string& keyword) {
  // Built once, on the first call. A keyword added here needs its name in ParameterKindName too.
  static const std::map<std::string, ParameterKind> kKinds = {
      {"BOOLEAN", ParameterKind::kBoolean},
      {"INTEGER", ParameterKind::kInteger},
      {"BUTTON", ParameterKind::kButton},
      {"CYCLE", ParameterKind::kCycle},
      {"INCLUDE_LIST", ParameterKind::kIncludeList},
  };
  const auto found = kKinds.find(keyword);
  if (found == kKinds.end()) return std::nullopt;
  return found->second;
}

// Reads one layout into resource, whose symbols the header must already have filled. It keeps a
// reference to name and a pointer to resource, so both must outlive it, and it serves one Parse,
// as its cursor and declared_ are not reset.
class LayoutParser {
 public:
  LayoutParser(const ResourceTokenizeResult& tokenized, const std::string& name,
               DescriptionResource* resource)
      : cursor_(tokenized), name_(name), resource_(resource) {}

  MaybeError Parse() {
    std::string keyword;
    int32_t line = 0;
    if (auto error = cursor_.Expect(ResourceTokenKind::kIdentifier, "CONTAINER", &keyword, &line))
      return error;
    if (keyword != "CONTAINER") return ParseError{line, "expected CONTAINER, found " + Quote(keyword)};
    std::string container_name;
    if (auto error =
            cursor_.Expect(ResourceTokenKind::kIdentifier, "the container's name", &container_name, &line)) {
      return error;
    }
    if (container_name != name_) {
      return ParseError{line,
                        "the container is named " + Quote(container_name) + ", expected " + Quote(name_)};
    }
    if (auto error =
            DeclareSymbol("the container's symbol", &resource_->container_symbol, &resource_->container_id)) {
      return error;
    }
    if (auto error = cursor_.OpenBlock("after CONTAINER " + name_)) return error;
    while (!cursor_.CloseBlock()) {
      if (cursor_.AtEnd()) return cursor_.EndOfFile("'}'");
      // Groups and loose parameters may come in any order; a loose one gets group id 0.
      if (cursor_.Peek().kind == ResourceTokenKind::kIdentifier && cursor_.Peek().text == "GROUP") {
        cursor_.Take();
        if (auto error = ParseGroup()) return error;
      } else if (auto error = ParseParameter(0)) {
        return error;
      }
    }
    return cursor_.ExpectEnd();
  }

 private:
  // Reads a symbol, which the header must define and the layout may use once.
  MaybeError DeclareSymbol(const std::string& what, std::string* symbol, int32_t* id) {
    int32_t line = 0;
    if (auto error = cursor_.Expect(ResourceTokenKind::kIdentifier, what, symbol, &line)) return error;
    const auto defined = resource_->symbols.find(*symbol);
    if (defined == resource_->symbols.end()) return ParseError{line, "undefined symbol " + *symbol};
    // One set covers the container, the groups and the parameters, so a symbol cannot serve two of
    // them; the string table relies on this when it looks up targets by symbol.
    if (!declared_.insert(*symbol).second) return ParseError{line, *symbol + " is declared twice"};
    *id = defined->second;
    return std::nullopt;
  }

  MaybeError ParseGroup() {
    DescriptionGroup group{0, "", ""};
    if (auto error = DeclareSymbol("the group's symbol", &group.symbol, &group.id)) return error;
    // Added before its parameters are read, so groups stand in file order and an empty one is
    // kept. It is a copy because the symbol and id are still needed below.
    resource_->groups.push_back(group);
    if (auto error = cursor_.OpenBlock("after GROUP " + group.symbol)) return error;
    while (!cursor_.CloseBlock()) {
      if (cursor_.AtEnd()) return cursor_.EndOfFile("'}'");
      if (cursor_.Peek().kind == ResourceTokenKind::kIdentifier && cursor_.Peek().text == "GROUP") {
        return ParseError{cursor_.Peek().line, "groups do not nest"};
      }
      if (auto error = ParseParameter(group.id)) return error;
    }
    return std::nullopt;
  }

  MaybeError ParseParameter(int32_t group_id) {
    std::string keyword;
    int32_t line = 0;
    if (auto error =
            cursor_.Expect(ResourceTokenKind::kIdentifier, "GROUP or a parameter kind", &keyword, &line)) {
      return error;
    }
    const std::optional<ParameterKind> kind = KindOfKeyword(keyword);
    if (!kind) return ParseError{line, "unknown kind " + Quote(keyword)};
    DescriptionParameter parameter{0, "", *kind, "", group_id};
    if (auto error = DeclareSymbol("the symbol of the " + keyword, &parameter.symbol, &parameter.id))
      return error;
    if (cursor_.PeekIs(";")) {
      cursor_.Take();
    } else {
      if (auto error = cursor_.OpenBlock("or ';' after " + keyword + " " + parameter.symbol)) return error;
      while (!cursor_.CloseBlock()) {
        if (auto error = ParseProperty(keyword, &parameter)) return error;
      }
      // Checked after the block, since MIN and MAX may come in either order. One limit alone
      // passes, as do equal ones; MIN 5 with MAX 3 is refused, at the line of the keyword.
      if (parameter.minimum && parameter.maximum && *parameter.minimum > *parameter.maximum) {
        return ParseError{line, "MIN of " + parameter.symbol + " is above its MAX"};
      }
    }
    resource_->parameters.push_back(std::move(parameter));
    return std::nullopt;
  }

  MaybeError ParseProperty(const std::string& keyword, DescriptionParameter* parameter) {
    std::string property;
    int32_t line = 0;
    if (auto error = cursor_.Expect(ResourceTokenKind::kIdentifier, "a property or '}'", &property, &line)) {
      return error;
    }
    if (property != "MIN" && property != "MAX")
      return ParseError{line, "unknown property " + Quote(property)};
    if (parameter->kind != ParameterKind::kInteger) {
      return ParseError{line, property + " applies to INTEGER only, not to " + keyword};
    }
    // A reference into the parameter, so the assignment below sets it directly; being still unset
    // is what shows that the property has not been given.
    std::optional<int32_t>& limit = property == "MIN" ? parameter->minimum : parameter->maximum;
    if (limit) return ParseError{line, property + " of " + parameter->symbol + " is given twice"};
    std::string number;
    if (auto error =
            cursor_.Expect(ResourceTokenKind::kNumber, "a number after " + property, &number, &line)) {
      return error;
    }
    // A bad number leaves the limit unset, which the next line tests. By now line is the number's
    // own, not the property's.
    limit = ParseInt32(number);
    if (!limit) return ParseError{line, "bad number " + Quote(number) + " for " + property};
    return cursor_.ExpectPunctuation(";", "after " + property + " " + number);
  }

  TokenCursor cursor_;
  const std::string& name_;
  DescriptionResource* resource_;
  std::set<std::string> declared_;
};

// ---- strings_en/description/NAME.str ----

// "{" { NUMBER STRING ";" } "}" after a cycle's label: its fixed entries.
MaybeError ParseCycleEntries(TokenCursor& cursor, DescriptionParameter* cycle) {
  if (auto error = cursor.OpenBlock("after the label of " + cycle->symbol)) return error;
  while (!cursor.CloseBlock()) {
    if (cursor.AtEnd()) return cursor.EndOfFile("'}'");
    std::string number;
    int32_t line = 0;
    if (auto error = cursor.Expect(ResourceTokenKind::kNumber, "an entry's value or '}'", &number, &line))
      return error;
    // Unlike a symbol's id, an entry's value may be 0 or negative.
    const std::optional<int32_t> value = ParseInt32(number);
    if (!value) return ParseError{line, "bad number " + Quote(number) + " for an entry of " + cycle->symbol};
    std::string label;
    if (auto error =
            cursor.Expect(ResourceTokenKind::kString, "the label of entry " + number, &label, nullptr))
      return error;
    if (auto error = cursor.ExpectPunctuation(";", "after the label of entry " + number)) return error;
    // emplace adds nothing when the value is already there, so a second entry 1 is refused rather
    // than replacing the first label.
    if (!cycle->entries.emplace(*value, std::move(label)).second) {
      return ParseError{line, "entry " + number + " of " + cycle->symbol + " is labelled twice"};
    }
  }
  return std::nullopt;
}

MaybeError ParseStringTable(const ResourceTokenizeResult& tokenized, const std::string& name,
                            const std::string& layout_file, DescriptionResource* resource) {
  TokenCursor cursor(tokenized);
  std::string keyword;
  int32_t line = 0;
  if (auto error = cursor.Expect(ResourceTokenKind::kIdentifier, "STRINGTABLE", &keyword, &line))
    return error;
  if (keyword != "STRINGTABLE") return ParseError{line, "expected STRINGTABLE, found " + Quote(keyword)};
  std::string table_name;
  if (auto error = cursor.Expect(ResourceTokenKind::kIdentifier, "the table's name", &table_name, &line)) {
    return error;
  }
  if (table_name != name) {
    return ParseError{line, "the string table is named " + Quote(table_name) + ", expected " + Quote(name)};
  }
  // These maps point into the resource's two vectors, so neither may grow or shrink while they are
  // in use. The container's symbol is left out, and a label for it is refused.
  std::map<std::string, std::string*> label_of_symbol;
  std::map<std::string, DescriptionParameter*> cycle_of_symbol;
  for (DescriptionGroup& group : resource->groups) label_of_symbol.emplace(group.symbol, &group.label);
  for (DescriptionParameter& parameter : resource->parameters) {
    label_of_symbol.emplace(parameter.symbol, &parameter.label);
    if (parameter.kind == ParameterKind::kCycle) cycle_of_symbol.emplace(parameter.symbol, &parameter);
  }
  std::set<std::string> labelled;
  if (auto error = cursor.OpenBlock("after STRINGTABLE " + name)) return error;
  int32_t closing_line = 0;
  for (;;) {
    if (cursor.AtEnd()) return cursor.EndOfFile("'}'");
    // Noted before the brace is taken: a missing label has no line of its own, so the checks at
    // the end report this one.
    closing_line = cursor.Peek().line;
    if (cursor.CloseBlock()) break;
    std::string symbol;
    if (auto error = cursor.Expect(ResourceTokenKind::kIdentifier, "a symbol or '}'", &symbol, &line))
      return error;
    std::string label;
    if (auto error = cursor.Expect(ResourceTokenKind::kString, "the label of " + symbol, &label, nullptr)) {
      return error;
    }
    // Two separate refusals follow: a name the header does not define, and one it defines but the
    // layout does not use as a group or parameter.
    if (resource->symbols.count(symbol) == 0) return ParseError{line, "undefined symbol " + symbol};
    const auto target = label_of_symbol.find(symbol);
    if (target == label_of_symbol.end()) {
      return ParseError{line, symbol + " is no group or parameter of " + layout_file};
    }
    // Kept in a set, since an empty label text could not tell a labelled symbol from an unlabelled
    // one.
    if (!labelled.insert(symbol).second) return ParseError{line, symbol + " is labelled twice"};
    *target->second = std::move(label);
    // Entries take the place of the ';'. A cycle may do without them and end with ';' like the
    // rest.
    if (cursor.PeekIs("{")) {
      const auto cycle = cycle_of_symbol.find(symbol);
      if (cycle == cycle_of_symbol.end()) {
        return ParseError{cursor.Peek().line, "entries apply to CYCLE only, not to " + symbol};
      }
      if (auto error = ParseCycleEntries(cursor, cycle->second)) return error;
    } else if (auto error = cursor.ExpectPunctuation(";", "after the label of " + symbol)) {
      return error;
    }
  }
  if (auto error = cursor.ExpectEnd()) return error;
  // Groups are checked before parameters, each in layout order, and the first one without a label
  // is reported.
  for (const DescriptionGroup& group : resource->groups) {
    if (labelled.count(group.symbol) == 0) return ParseError{closing_line, "no label for " + group.symbol};
  }
  for (const DescriptionParameter& parameter : resource->parameters) {
    if (labelled.count(parameter.symbol) == 0) {
      return ParseError{closing_line, "no label for " + parameter.symbol};
    }
  }
  return std::nullopt;
}

// ---- the three files together ----

// Reads and tokenizes one file; on failure fills the result's error.
std::optional<ResourceTokenizeResult> TokenizeFile(const fs::path& file, DescriptionParseResult* result) {
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    result->error = file.string() + ":0: cannot read the file";
    return std::nullopt;
  }
  ResourceTokenizeResult tokenized = TokenizeResource(*text);
  if (!tokenized.ok) {
    result->error = file.string() + ":" + std::to_string(tokenized.error_line) + ": " + tokenized.error;
    return std::nullopt;
  }
  return tokenized;
}

bool Report(const fs::path& file, const MaybeError& error, DescriptionParseResult* result) {
  // True means go on, so that a caller can chain it after TokenizeFile. A failure reads like
  // "NAME.res:12: groups do not nest", with the path in front.
  if (!error) return true;
  result->error = file.string() + ":" + std::to_string(error->line) + ": " + error->message;
  return false;
}

// A failed parse hands back no half-read resource.
DescriptionParseResult Failed(DescriptionParseResult result) {
  result.resource = DescriptionResource{};
  return result;
}

}  // namespace

DescriptionParseResult ParseDescriptionResource(const std::filesystem::path& resource_folder,
                                                const std::string& name) {
  DescriptionParseResult result;
  const fs::path header_file = resource_folder / "description" / (name + ".h");
  const fs::path layout_file = resource_folder / "description" / (name + ".res");
  const fs::path strings_file = resource_folder / "strings_en" / "description" / (name + ".str");
  // A reference, so the parsers fill the resource inside the result that is returned.
  DescriptionResource& resource = result.resource;
  resource.name = name;

  const auto header = TokenizeFile(header_file, &result);
  // header is tested first because an empty optional must not be dereferenced; TokenizeFile has
  // then already set the error.
  if (!header || !Report(header_file, ParseHeader(*header, &resource.symbols), &result))
    return Failed(result);
  const auto layout = TokenizeFile(layout_file, &result);
  if (!layout || !Report(layout_file, LayoutParser(*layout, name, &resource).Parse(), &result))
    return Failed(result);
  const auto strings = TokenizeFile(strings_file, &result);
  if (!strings ||
      !Report(strings_file, ParseStringTable(*strings, name, layout_file.filename().string(), &resource),
              &result)) {
    return Failed(result);
  }
  // Set only here, after all three files have passed.
  result.ok = true;
  return result;
}

const char* ParameterKindName(ParameterKind kind) {
  // There is no default label, so that a compiler can warn of a kind without a case; the return at
  // the end serves a value outside the enumerators.
  switch (kind) {
    case ParameterKind::kBoolean:
      return "boolean";
    case ParameterKind::kInteger:
      return "integer";
    case ParameterKind::kButton:
      return "button";
    case ParameterKind::kCycle:
      return "cycle";
    case ParameterKind::kIncludeList:
      return "include_list";
  }
  return "unknown";
}

}  // namespace hostsim
