// analysis.cpp -- the player's cycle run on recorded frames, its results copied out
#include "analysis/analysis.h"

#include "cycle/cycle.h"
#include "decide/aim.h"
#include "decide/decide.h"
#include "decide/target.h"
#include "decode/objects.h"
#include "run/run.h"
#include "trace/trace.h"

#include <cmath>
#include <cstring>

namespace analysis {

using display::FrameView, display::KIND_AST1, display::KIND_AST2, display::KIND_AST3,
      display::KIND_AST4, display::KIND_NONE, display::KIND_SHIP, display::KIND_SHOT,
      display::KIND_UFO, display::ObjectView, display::PATH_SAMPLE_STEP;

namespace {

int indexIn(const GameObject *record)
{
    return record == nullptr ? -1 : static_cast<int>(record - objectTable);
}

} // namespace

int kindOfTag(std::int32_t tag)
{
    switch (tag) {
    case TAG_AST1: return KIND_AST1;
    case TAG_AST2: return KIND_AST2;
    case TAG_AST3: return KIND_AST3;
    case TAG_AST4: return KIND_AST4;
    case TAG_UFO: return KIND_UFO;
    case TAG_SHIP: return KIND_SHIP;
    case TAG_SHOT: return KIND_SHOT;
    default: return KIND_NONE;
    }
}

void analyseFrame(const unsigned char *packet, int pathFrames, FrameView &view)
{
    playFrame(packet);

    view = FrameView{};
    view.keys = AstKeys;
    view.flags = decisionKeys();
    view.frameCounter = FrameCounter;
    // Selection names the ship; without a decision cycle it is still the first SHIP record.
    view.shipIndex = indexIn(ship);
    for (int i = 0; view.shipIndex < 0 && i < tableLength(objectTable); ++i)
        if (objectTable[i].tag == TAG_SHIP)
            view.shipIndex = i;
    view.targetIndex = indexIn(target);
    if (ship != nullptr && target != nullptr) {
        int k = aimLead(*ship, *target);
        view.aimed = true;
        view.aimX = pathPointX(*target, k);
        view.aimY = pathPointY(*target, k);
    }

    int n = tableLength(objectTable);
    view.objects.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const GameObject &g = objectTable[i];
        ObjectView &o = view.objects[static_cast<std::size_t>(i)];
        o.kind = kindOfTag(g.tag);
        o.x = static_cast<int>(g.x);
        o.y = static_cast<int>(g.y);
        o.radius = g.radius;
        o.kolf = g.kolf;
        o.kolt = g.kolt;
        if (g.kolf != 0 && g.kolt >= 1 && g.kolt <= PATH_LENGTH) {
            o.hitX = pathPointX(g, g.kolt - 1);
            o.hitY = pathPointY(g, g.kolt - 1);
        }
        o.fireLock = g.fireLock;
        // Paths exist only where prediction ran: asteroids and the UFO in a cycle that
        // found the ship (selection runs right after prediction and names it).
        if (isTargetKind(g.tag) && ship != nullptr)
            for (int k = PATH_SAMPLE_STEP - 1; k < pathFrames && k < PATH_LENGTH; k += PATH_SAMPLE_STEP)
                o.path.push_back({pathPointX(g, k), pathPointY(g, k)});
    }
}

}  // namespace analysis
