// objects.cpp -- the object tables and the frame counters
#include "decode/objects.h"

GameObject objectTable[MAX_OBJECTS];
GameObject previousTable[MAX_OBJECTS];

int FrameCounter = 0;
int FramesMissed = 0;
int lastFrameNumber = 0;
int MaxObjects = 0;
int asteroidCount = 0;
int shipFound = 0;
int ShotAnz = 0;
