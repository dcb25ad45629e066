// decoder.cpp -- the display-list decoder (to be written)
#include "decode/decoder.h"
#include "decode/objects.h"

int skal = 0;
int shipHistoryIndex = 0;

void decodeFrame(const unsigned char *) {}
