// svg.h -- a scene as SVG text, and as a PNG drawn by cairo
#pragma once

#include "view/scene.h"

#include <string>

namespace view {

// The whole SVG document: a black 1024 x 1024 screen, one group per layer.  The text
// depends only on the scene, so that a picture can be compared with a golden file.
std::string sceneToSvg(const Scene &scene);

// Paints the scene into a square PNG of the given side in pixels.  False with a message
// in error when cairo cannot write the file.
bool writeScenePng(const Scene &scene, const std::string &path, int pixels, std::string &error);

}  // namespace view
