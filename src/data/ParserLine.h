#pragma once
// One physical line of the data-file line format, which scripts share: leading blanks, tabs
// and carriage returns skipped; a leading "#" dropped (with the blanks after it), after which
// "//" behind a ":" is not a comment, so web addresses keep their slashes; "//" to the end of
// the line dropped; the line ends at a line feed, carriage return or NUL; trailing blanks and
// tabs cut. Platform override lines are a matter for the reader of data files, not of a line.
#include <cstdint>

// Reads the line at `p` (the text runs to `end`) into `text` and `length` (pointing into the
// text, not terminated) and returns the start of the next physical line.
const char* ParserReadPhysicalLine(const char* p, const char* end, const char*& text, uint32_t& length);
// Upper bounds for one pass over a text: every logical line ends at a line feed or at the
// end, and every chunk header starts with "[". Each byte that matches is counted exactly.
void ParserCountFeedsAndBrackets(const char* data, uint32_t length, uint32_t& feeds, uint32_t& brackets);
