// replay.h -- replaying an object's motion ring into its predicted path
//
// predictPaths picks the replay for each asteroid and UFO record.  Both give the same
// path points (as pathPointX/pathPointY read them), kolf and kolt for any record whose
// position and samples are whole numbers (every decoded record: positions are whole
// screen units); the whole-number replay is only taken for those, and keeps the path as
// one round and its step instead of writing 2048 numbers.
#pragma once

#include "decode/objects.h"

// True when r's position and all eight ring samples are whole numbers small enough for
// the whole-number replay to be exact.
bool hasWholeRing(const GameObject &r);

// The replay in doubles, as the path is defined: from r's position, add the ring's
// samples one per frame from historyIndex on, bias by 5e-6, truncate toward zero, keep
// the low ten bits; writes every point into pathX/pathY (PATH_STORED).  Sets kolf/kolt
// at the first point nearer the ship (shipX, shipY) than r's collision distance, unless
// kolf is already set.
void replayPathPlain(GameObject &r, int shipX, int shipY);

// The same in whole numbers, kept as PATH_RING; only for records with hasWholeRing.
void replayPathWhole(GameObject &r, int shipX, int shipY);
