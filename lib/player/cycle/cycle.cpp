// cycle.cpp -- the player's cycle on one frame: decode, track, decide, the keys
#include "cycle/cycle.h"

#include "decide/aim.h"
#include "decide/decide.h"
#include "decide/target.h"
#include "decode/decoder.h"
#include "decode/objects.h"
#include "run/run.h"
#include "track/predict.h"
#include "track/tracker.h"
#include "trace/trace.h"

#include <cstring>

void playFrame(const unsigned char *frame)
{
    decodeFrame(frame);           // 3. the display list becomes objectTable
    trackObjects();               // 4. every object meets its previous self

    AstKeys = 0;                  // 5. nothing decided yet
    clearDecisions();

    decideActions();              // 6. predict, choose, aim, hyperspace, thrust

    if (shipFound != 0)           // 7. the decisions become the next request's keys
        AstKeys |= decisionKeys();
}

void resetPlayerState()
{
    std::memset(objectTable, 0, sizeof objectTable);
    std::memset(previousTable, 0, sizeof previousTable);
    FrameCounter = FramesMissed = lastFrameNumber = MaxObjects = 0;
    asteroidCount = shipFound = ShotAnz = 0;
    skal = 0;
    shipHistoryIndex = 0;
    ownShotCount = 0;
    ship = target = nullptr;
    AstKeys = 0;
    clearDecisions();
}

void startQuietPlayer()
{
    traceFile = nullptr;
    traceFlags = 0;
    consoleOut = stderr;
    resetPlayerState();
    computeShotTab();
}
