// svg.cpp -- the SVG and PNG back ends of a scene
#include "view/svg.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <numbers>

namespace view {

namespace {

// A coordinate with at most two decimals and no trailing zeros: short, and the same
// text on every machine.
std::string num(double v)
{
    // %.2f always prints a decimal point, so stripping zeros stops there: 12.50 gives "12.5",
    // 100.00 gives "100", and -0.001 prints as "-0.00", which ends as "0".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

// Screen y grows upward, while SVG's and cairo's y grows downward: y = 0 lands at 1024, and y =
// 1000 at 24.
double flip(double y) { return SCREEN_SIZE - y; }

// Quotes pass through unescaped; the result is only placed in element text.
std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// stroke-opacity is left out at full opacity, which is its SVG default; dashes are 6 on and 4 off,
// the same as in the PNG.
std::string stroke(const Prim &p)
{
    std::string s = " stroke=\"" + std::string(p.color) + "\" stroke-width=\"" + num(p.width) + "\"";
    if (p.opacity < 1)
        s += " stroke-opacity=\"" + num(p.opacity) + "\"";
    if (p.dashed)
        s += " stroke-dasharray=\"6 4\"";
    return s;
}

// A Line reads four numbers and the other kinds one point; a Polyline's odd trailing number is
// skipped. Dots are filled and Circles only outlined.
void svgPrim(const Prim &p, std::string &out)
{
    const auto &pt = p.points;
    switch (p.kind) {
    case PrimKind::Line:
        out += "<line x1=\"" + num(pt[0]) + "\" y1=\"" + num(flip(pt[1])) + "\" x2=\"" + num(pt[2]) + "\" y2=\"" +
               num(flip(pt[3])) + "\"" + stroke(p) + "/>\n";
        break;
    case PrimKind::Dot:
        out += "<circle cx=\"" + num(pt[0]) + "\" cy=\"" + num(flip(pt[1])) + "\" r=\"" + num(p.radius) +
               "\" fill=\"" + p.color + "\" fill-opacity=\"" + num(p.opacity) + "\"/>\n";
        break;
    case PrimKind::Circle:
        out += "<circle cx=\"" + num(pt[0]) + "\" cy=\"" + num(flip(pt[1])) + "\" r=\"" + num(p.radius) +
               "\" fill=\"none\"" + stroke(p) + "/>\n";
        break;
    case PrimKind::Polyline: {
        out += "<polyline points=\"";
        for (std::size_t i = 0; i + 1 < pt.size(); i += 2)
            out += (i ? " " : "") + num(pt[i]) + "," + num(flip(pt[i + 1]));
        out += "\" fill=\"none\"" + stroke(p) + "/>\n";
        break;
    }
    case PrimKind::Text:
        out += "<text x=\"" + num(pt[0]) + "\" y=\"" + num(flip(pt[1])) + "\" font-size=\"" + num(p.size) +
               "\" fill=\"" + p.color + "\">" + escaped(p.text) + "</text>\n";
        break;
    }
}

void colorOf(cairo_t *cr, const Prim &p)
{
    unsigned r = 255, g = 255, b = 255;
    const char *c = p.color;
    // Three-digit colours multiply each digit by 17, so "#fff" gives 255 for each channel and
    // "#888" gives 136. Six digits are read directly, and a colour without '#' stays white. The
    // opacity becomes cairo's alpha.
    if (c[0] == '#' && std::strlen(c) == 4) {
        std::sscanf(c + 1, "%1x%1x%1x", &r, &g, &b);
        r *= 17, g *= 17, b *= 17;
    } else if (c[0] == '#') {
        std::sscanf(c + 1, "%2x%2x%2x", &r, &g, &b);
    }
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, p.opacity);
}

void cairoPrim(cairo_t *cr, const Prim &p)
{
    const auto &pt = p.points;
    colorOf(cr, p);
    cairo_set_line_width(cr, p.width);
    static const double dash[] = {6, 4};
    // A dash count of 0 turns dashing off; it is set for every primitive because the context keeps
    // the dash state of the previous one.
    cairo_set_dash(cr, dash, p.dashed ? 2 : 0, 0);
    switch (p.kind) {
    case PrimKind::Line:
        cairo_move_to(cr, pt[0], flip(pt[1]));
        cairo_line_to(cr, pt[2], flip(pt[3]));
        cairo_stroke(cr);
        break;
    case PrimKind::Dot:
        // The new sub-path keeps cairo from joining the arc, with a line, to a current point left
        // by an earlier primitive, such as the end of a text.
        cairo_new_sub_path(cr);
        cairo_arc(cr, pt[0], flip(pt[1]), p.radius, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        break;
    case PrimKind::Circle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, pt[0], flip(pt[1]), p.radius, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        break;
    case PrimKind::Polyline:
        for (std::size_t i = 0; i + 1 < pt.size(); i += 2)
            (i == 0 ? cairo_move_to : cairo_line_to)(cr, pt[i], flip(pt[i + 1]));
        cairo_stroke(cr);
        break;
    case PrimKind::Text:
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, p.size);
        cairo_move_to(cr, pt[0], flip(pt[1]));
        cairo_show_text(cr, p.text.c_str());
        break;
    }
}

} // namespace

// Each layer becomes a group whose id is the layer's name, in the scene's order, over a black
// rectangle covering the whole view box.
std::string sceneToSvg(const Scene &scene)
{
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\" width=\"1024\" "
                      "height=\"1024\" font-family=\"monospace\" stroke-linecap=\"round\">\n"
                      "<rect width=\"1024\" height=\"1024\" fill=\"#000\"/>\n";
    for (const Layer &layer : scene.layers) {
        out += "<g id=\"" + layer.name + "\">\n";
        for (const Prim &p : layer.prims)
            svgPrim(p, out);
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

bool writeScenePng(const Scene &scene, const std::string &path, int pixels, std::string &error)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t *cr = cairo_create(surface);
    // The scale maps the 1024 screen units onto the image: 512 pixels gives 0.5. The surface has
    // no alpha channel, so the black paint is the background.
    cairo_scale(cr, pixels / SCREEN_SIZE, pixels / SCREEN_SIZE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Layer &layer : scene.layers)
        for (const Prim &p : layer.prims)
            cairoPrim(cr, p);
    // The context is destroyed first; the surface keeps the painted pixels for the write.
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // Cairo's font caches and fontconfig's, let go so that a leak checker sees nothing left.
    cairo_debug_reset_static_data();
    FcFini();
    // The status is checked only after the surface is destroyed and the caches are reset, so a
    // failed write frees everything too.
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace view
