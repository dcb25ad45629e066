// object_setup.h -- small object tables for the decision tests, built record by record
#pragma once

#include "decode/objects.h"

#include <cstdint>

// Appends a record to objectTable, after the last one in use, and returns it.  The
// radius is the decoder's for a large asteroid or UFO (60), or 30 for ship and shots.
inline GameObject &addRecord(std::int32_t tag, double x, double y)
{
    GameObject &record = objectTable[tableLength(objectTable)];
    record.tag = tag;
    record.radius = isTargetKind(tag) ? 60 : 30;
    record.x = x;
    record.y = y;
    return record;
}

// Every predicted position of the record at (px, py), as prediction leaves an object
// without motion samples standing at a whole-number position.
inline void setStillPath(GameObject &record, int px, int py)
{
    for (int k = 0; k < PATH_LENGTH; ++k) {
        record.pathX[k] = px;
        record.pathY[k] = py;
    }
}
