// feed.h -- frames from the game loop to the watching pages: a bounded hand-off, the player's analysis, a queue per page
//
// The game loop only ever copies a frame into a small ring (feedOffer) and goes on: it
// never waits for the analysis or for a page.  The feed's own thread takes the frames in
// order, runs the player's cycle on each (so the overlays show what the player decides
// on these frames), packs the frame as the pages' record and puts the message into every
// page's queue.  A queue holds at most PAGE_QUEUE_FRAMES messages: a page that reads too
// slowly loses its oldest ones, and nobody else notices.
#pragma once

#include "game/game.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace watch {

constexpr int HANDOFF_FRAMES = 64;       // frames the game loop may be ahead of the analysis
constexpr int PAGE_QUEUE_FRAMES = 32;    // messages a page may be behind: half a second of play

// One frame as the game loop hands it over.
struct FeedFrame {
    unsigned char packet[FRAME_SIZE];
    std::uint32_t index;        // the server's frame index, from 0
    int keys;                   // the key byte in force, as the player sent it
    int events;                 // EVENT_* of the frame
    int game;                   // game number from 1
    int score;
    int ships;
    int wave;
    std::uint64_t lateFrames;   // the run's late frames so far
    long long timeNs;           // when it was played (host clock)
};

// What one page has not read yet.  Only the feed's functions touch it.
struct PageQueue {
    std::deque<std::shared_ptr<const std::string>> messages;
};

// The hand-off from the game loop to the feed's thread: the frames offered and not yet
// taken, oldest first.  The feed keeps one, under its lock.
struct HandoffRing {
    std::vector<FeedFrame> frames = std::vector<FeedFrame>(HANDOFF_FRAMES);
    std::size_t first = 0;      // the oldest frame's slot
    std::size_t count = 0;
    std::uint64_t dropped = 0;  // frames pushed out by newer ones: the analysis was behind
};

// Puts frame at the ring's end; a full ring loses its oldest frame, and counts it.
void handoffPut(HandoffRing &ring, const FeedFrame &frame);

// Takes the ring's oldest frame into *frame; false when the ring is empty.
bool handoffTake(HandoffRing &ring, FeedFrame *frame);

// Puts message at the end of a page's queue; a full queue (PAGE_QUEUE_FRAMES) loses its
// oldest message, so that a page that reads too slowly gets the newest frames.
void pageQueuePut(PageQueue &page, std::shared_ptr<const std::string> message);

// Starts the feed's thread; the player's state starts afresh.  lockstep and seed go to
// the pages' first message.
void feedStart(bool lockstep, std::uint32_t seed);

// Called by the game loop after every frame sent: copies it into the hand-off ring,
// dropping the oldest frame there if the analysis is that far behind.
void feedOffer(const FeedFrame &frame);

// Ends the feed's thread; every page's next feedNext returns null.
void feedStop();

// A new page: its queue, which starts with the hello message (the shapes known so far);
// null when MAX_PAGES pages already watch.
constexpr int MAX_PAGES = 8;
std::shared_ptr<PageQueue> feedSubscribe();

// The page is gone; its queue is dropped.
void feedUnsubscribe(const std::shared_ptr<PageQueue> &page);

// The page's next message, waiting up to timeoutMs; null when none came or the feed stopped.
std::shared_ptr<const std::string> feedNext(const std::shared_ptr<PageQueue> &page, int timeoutMs);

// True once feedStop has been called.
bool feedStopped();

// Every shape the frames so far have called, as JSON (the pages' shape table).
std::string feedShapes();

}  // namespace watch
