// tracker.cpp -- object tracking (to be written)
#include "track/tracker.h"
#include "decode/objects.h"

void trackObjects() {}
