// observe.h -- what a learner sees of one frame: its bytes, a table of objects, a grey image
//
// Every observation is read from the 1026 bytes a player receives and from nothing else,
// so that a policy trained on it plays over the link, in the arena and against the arcade
// game unchanged.  "objects" is what the ace's frame reader (ace/scene.h) finds, laid out
// as a fixed table; "pixels" is the display list walked as the vector generator walks it
// (display/picture.h) and drawn into a small grey image at the beam's brightness.
#pragma once

#include "wire/wire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gym {

enum class ObsKind { Frame, Objects, Pixels };

// The rows of the objects table: the ship, the saucer, the asteroids (explosions left out),
// then the shots; asteroids and shots nearest the ship first.
constexpr int OBJECT_SHIP_ROW = 0;
constexpr int OBJECT_SAUCER_ROW = 1;
constexpr int OBJECT_ROCK_ROWS = 27;    // ace/scene.h's SCENE_MAX_ROCKS, checked in observe.cpp
constexpr int OBJECT_SHOT_ROWS = 6;     // SCENE_MAX_SHOTS: the ship's 4 and the saucer's 2
constexpr int OBJECT_FIRST_ROCK = 2;
constexpr int OBJECT_FIRST_SHOT = OBJECT_FIRST_ROCK + OBJECT_ROCK_ROWS;
constexpr int OBJECT_ROWS = OBJECT_FIRST_SHOT + OBJECT_SHOT_ROWS;

// The columns of a row (docs/python.md): present (1 or 0; a row without an object is all
// 0), x and y in screen units as drawn (x 0..1023, y 128..895); dx, dy: for the ship its
// drawn facing as a unit vector, for the others the offset from the ship the shorter way
// round the wrapping screen (x -512..511, y -384..383; 0 without a ship); size: an
// asteroid's 0 large, 1 medium, 2 small, the saucer's 0 large, 1 small, else 0.
constexpr int OBJECT_COLUMNS = 6;
constexpr const char *OBJECT_COLUMN_NAMES[OBJECT_COLUMNS] = {"present", "x", "y", "dx", "dy", "size"};

// The default image: 84 x 84, as learners from pictures commonly take it.
constexpr int PIXELS_DEFAULT_SIZE = 84;
constexpr int PIXELS_MAX_SIZE = 1024;

// What one observation is: its kind and, for pixels, the image's height and width.
struct ObsForm {
    ObsKind kind = ObsKind::Objects;
    int height = PIXELS_DEFAULT_SIZE;
    int width = PIXELS_DEFAULT_SIZE;
};

// The kind named by "frame", "objects" or "pixels"; false for any other name.
bool obsKindFromName(const std::string &name, ObsKind *kind);

// Bytes of one observation: FRAME_SIZE uint8, OBJECT_ROWS x OBJECT_COLUMNS float32, or
// height x width uint8.
std::size_t obsBytes(const ObsForm &form);

// Writes the observation of one FRAME_SIZE-byte frame into out (obsBytes(form) bytes,
// float-aligned for objects).  Any bytes are safe: a list that cannot be read gives an
// empty table or a dark image.
void observe(const unsigned char *frame, const ObsForm &form, void *out);

// The objects table of one frame (OBJECT_ROWS x OBJECT_COLUMNS, row by row).
void observeObjects(const unsigned char *frame, float *out);

// The frame's display list drawn into a height x width grey image, row 0 at the top of the
// screen (y 895), each line at its brightness (15 is 255) where lines cross the brightest.
void observePixels(const unsigned char *frame, int height, int width, std::uint8_t *out);

} // namespace gym
