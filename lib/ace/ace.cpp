// ace.cpp -- the ace's cycle: read a frame, follow what it shows, choose the keys
#include "ace/ace.h"

#include "ace/decide.h"

#include <algorithm>

namespace ace {

// Called by the program (tools/ace) and the arena once for every frame that comes.  Reads
// the frame; writes the scene, the run's clock and counts, the tracks and the keys.  The
// same frame number again, or a frame of another length, changes nothing but the counts.
int AcePlayer::play(const unsigned char *frame, int length)
{
    readScene(frame, length, &scene_);
    if (!scene_.valid) {
        ++counts_.badFrames;
        return keys_;
    }
    ++counts_.frames;
    int dt = 1;
    if (started_) {
        dt = (scene_.frameNumber - lastFrameNumber_) & 255;
        if (dt == 0)
            return keys_;   // the same frame again
        if (dt != 1)
            ++counts_.framesMissed;
    }
    started_ = true;
    lastFrameNumber_ = scene_.frameNumber;
    clock_ += dt;
    // The digits show the score modulo 100,000: a drop within a game is a wrap.
    if (scene_.playerText)
        scoreWraps_ = 0;
    else if (scene_.score + 50000 < lastScoreShown_)
        ++scoreWraps_;
    lastScoreShown_ = scene_.score;
    counts_.bestScore = std::max(counts_.bestScore, scoreWraps_ * 100000 + scene_.score);

    followObjects(&tracks_, scene_, dt, keys_, clock_);
    keys_ = chooseKeys(tracks_, scene_, keys_, clock_, &hint_, &course_);
    if ((keys_ & KEY_FIRE) && scene_.ship)
        ++counts_.shotsFired;
    if ((keys_ & KEY_HYPERSPACE) && scene_.ship)
        ++counts_.hyperspace;
    return keys_;
}

}  // namespace ace
