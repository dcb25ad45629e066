// html.cpp -- small pieces of HTML for the report's pages: escaped text, elements, table rows
#include "arena/html.h"

#include <cstdio>

namespace arena {

std::string escapeHtml(const std::string &text)
{
    std::string out;
    // The input size is only a lower bound, since each entity grows the text.
    out.reserve(text.size());
    for (char c : text)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Both quote characters are escaped, so the text can sit inside either kind of attribute
        // quotes.
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    return out;
}

std::string element(const std::string &name, const HtmlAttributes &attributes, const std::string &inner)
{
    std::string html = "<" + name;
    for (const auto &a : attributes)
        html += " " + a.first + "=\"" + escapeHtml(a.second) + "\"";
    return html + ">" + inner + "</" + name + ">";
}

std::string element(const std::string &name, const std::string &inner)
{
    return element(name, {}, inner);
}

std::string tableRow(const std::vector<std::string> &cells, bool heading)
{
    std::string html = "<tr>";
    for (const std::string &cell : cells)
        html += element(heading ? "th" : "td", cell);
    return html + "</tr>\n";
}

std::string formatNumber(double v, const char *format)
{
    char text[48];
    // Output longer than 47 characters is cut off by snprintf.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace arena
