// Appending one argument to a command line that WinExec splits by the Windows
// rules, so that it arrives as exactly that text however it is spelled.
#pragma once
#include "framework/cstring.h"

// `commandLine` with `argument` appended right behind it. Plain text goes as
// it is, so it may complete the last argument (as "--url=" + URL does). Text
// with blanks or quotes is quoted and escaped so that it stays one argument;
// where the command line ends inside an open quote, it is escaped to go on
// inside that quote. An empty argument adds nothing.
CString WithArgumentAppended(const CString& commandLine, const CString& argument);
