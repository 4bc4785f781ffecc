/*
 * Joins the pieces into one host string and prints it once; the first piece is taken as a literal
 * without a check.
 */
#include "source/console_line.h"

#include "host/host_string.h"

void PrintConsoleText(const ConsoleText& text) {
  host::String line(text.pieces[0].text);
  for (int32_t i = 1; i < text.count; ++i) {
    const ConsoleText::Piece& piece = text.pieces[i];
    if (piece.text) {
      line.Append(host::String(piece.text));
    } else {
      line.Append(host::String::FromInt64(piece.number));
    }
  }
  host::PrintLine(line);
}
