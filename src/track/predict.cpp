// predict.cpp -- path prediction and collision (to be written)
#include "track/predict.h"
#include "decode/objects.h"

int ownShotCount = 0;

void predictPaths() {}
