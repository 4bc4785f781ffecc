// Prints a console text on the host's console.
#ifndef KESTROVE_SOURCE_CONSOLE_LINE_H
#define KESTROVE_SOURCE_CONSOLE_LINE_H

#include "source/console_text.h"

// One host string per piece, appended in order; a piece the host cannot
// make is left out, a first one it cannot make prints nothing.
void PrintConsoleText(const ConsoleText& text);

#endif
