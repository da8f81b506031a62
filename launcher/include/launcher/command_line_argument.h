// Appending one argument to a command line that WinExec splits by the Windows
// rules, so that it arrives as exactly that text however it is spelled.
#pragma once
#include "framework/cstring.h"

// `commandLine` with `argument` appended right behind it, so that the split
// line ends in the argument exactly as given: as a new last argument after a
// blank, else completing the last argument (as "--url=" + URL does), also
// where the line ends inside an open quote. Plain text goes as it is; a quote
// is escaped with backslashes and blanks are put inside quotes, so nothing in
// the text can start another argument. An empty argument adds nothing.
// The argument must not start with a blank (settings values never do: the
// profile reader trims them).
CString WithArgumentAppended(const CString& commandLine, const CString& argument);
