// html.h -- small pieces of HTML for the report's pages: escaped text, elements, table rows
//
// Everything that comes from a file (players' names, paths, commands, a program's
// trouble) goes through escapeHtml, or in as an attribute value, which element escapes.
// Inner HTML handed to element and tableRow is taken as it is: build it from these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace arena {

using HtmlAttributes = std::vector<std::pair<std::string, std::string>>;   // name, value

// The text as HTML: & < > " and ' written as entities.
std::string escapeHtml(const std::string &text);

// <name a="v" ...>inner</name>, the attribute values escaped; inner is HTML already.
std::string element(const std::string &name, const HtmlAttributes &attributes, const std::string &inner);
std::string element(const std::string &name, const std::string &inner);

// A table row of cells (th with heading, td otherwise), each cell HTML already, and a newline.
std::string tableRow(const std::vector<std::string> &cells, bool heading = false);

// A number as printf writes it with the format (one double).
std::string formatNumber(double v, const char *format = "%.1f");

}  // namespace arena
