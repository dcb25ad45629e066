// feed.cpp -- the hand-off ring, the feed's thread (the player's cycle, the record) and the pages' queues
#include "watch/feed.h"

#include "analysis/analysis.h"
#include "cycle/cycle.h"
#include "display/picture.h"
#include "display/record.h"
#include "display/shapes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace watch {

using analysis::analyseFrame;
using display::DEFAULT_PATH_FRAMES, display::FrameView, display::PATH_SAMPLE_STEP, display::Picture,
      display::RunFrame, display::ShapeIds, display::SubroutineShapes, display::appendFrameRecord,
      display::base64, display::drawDisplayList, display::gameShapes, display::shapesJson;

namespace {

constexpr int FPS_SPAN = 61;   // frames over which the frame rate is measured

// The hand-off from the game loop: a ring of frames and its lock.
std::mutex handoffLock;
std::condition_variable handoffReady;
HandoffRing handoff;
std::atomic<bool> stopping{false};   // set under handoffLock, read anywhere

// The pages and the shape table, under their own lock.
std::mutex pagesLock;
std::condition_variable pagesReady;
std::vector<std::shared_ptr<PageQueue>> pages;
std::string shapesText = "[]";
std::string helloHead;          // the hello message's fixed fields

std::thread feedThread;

// Analysis state: only the feed's thread touches it.
struct Analysis {
    SubroutineShapes source = gameShapes();
    ShapeIds ids;
    FrameView view;
    Picture picture;
    std::vector<unsigned char> record;
    std::deque<std::pair<std::uint32_t, long long>> times;   // (index, time) of recent frames
};

std::string helloMessage()
{
    return "event: hello\ndata: {" + helloHead + ",\"shapes\":" + shapesText + "}\n\n";
}

// Frames per second over the last FPS_SPAN frames, by the server's own frame index.
double framesPerSecond(Analysis &a, const FeedFrame &f)
{
    a.times.emplace_back(f.index, f.timeNs);
    while (a.times.size() > FPS_SPAN + 1)
        a.times.pop_front();
    auto [i0, t0] = a.times.front();
    if (f.index <= i0 || f.timeNs <= t0)
        return 0;
    return (f.index - i0) * 1e9 / static_cast<double>(f.timeNs - t0);
}

// The frame's message for the pages: the packet as sent, and the record the pages draw.
std::shared_ptr<const std::string> frameMessage(Analysis &a, const FeedFrame &f, double fps, std::uint64_t dropped)
{
    drawDisplayList(f.packet, a.source, a.picture);
    RunFrame run;
    std::copy(f.packet, f.packet + FRAME_SIZE, run.packet.begin());
    run.keys = f.keys;
    run.events = f.events;
    run.game = f.game;
    run.score = static_cast<std::uint32_t>(f.score);
    run.ships = f.ships;
    run.wave = f.wave;
    run.index = f.index;
    a.record.clear();
    std::size_t knownShapes = a.ids.keys.size();
    appendFrameRecord(a.record, run, a.picture, &a.view, a.ids);
    if (a.ids.keys.size() != knownShapes) {
        std::string text = shapesJson(a.ids, a.source).dump();
        std::lock_guard<std::mutex> hold(pagesLock);
        shapesText = std::move(text);
    }
    nlohmann::json m = {
        {"index", f.index},   {"keys", f.keys},       {"game", f.game},       {"score", f.score},
        {"ships", f.ships},   {"wave", f.wave},       {"late", f.lateFrames}, {"fps", std::round(fps * 10) / 10},
        {"dropped", dropped}, {"shapeCount", a.ids.keys.size()}, {"ms", f.timeNs / 1000000},
        {"packet", base64(f.packet, FRAME_SIZE)},    {"record", base64(a.record.data(), a.record.size())},
    };
    return std::make_shared<const std::string>("event: frame\ndata: " + m.dump() + "\n\n");
}

// Puts the message at the end of every page's queue, the oldest one out of a full queue.
void publish(const std::shared_ptr<const std::string> &message)
{
    {
        std::lock_guard<std::mutex> hold(pagesLock);
        for (auto &p : pages)
            pageQueuePut(*p, message);
    }
    pagesReady.notify_all();
}

bool anyPage()
{
    std::lock_guard<std::mutex> hold(pagesLock);
    return !pages.empty();
}

// The feed's thread: every frame through the player's cycle, in order; messages only
// while a page watches.
void runFeed()
{
    auto a = std::make_unique<Analysis>();
    FeedFrame f;
    for (;;) {
        std::uint64_t dropped;
        {
            std::unique_lock<std::mutex> hold(handoffLock);
            handoffReady.wait(hold, [] { return stopping.load() || handoff.count > 0; });
            if (stopping)
                return;
            handoffTake(handoff, &f);
            dropped = handoff.dropped;
        }
        analyseFrame(f.packet, DEFAULT_PATH_FRAMES, a->view);
        double fps = framesPerSecond(*a, f);
        if (anyPage())
            publish(frameMessage(*a, f, fps, dropped));
    }
}

} // namespace

// handoffPut: called by feedOffer under the hand-off lock, and by tests.
void handoffPut(HandoffRing &ring, const FeedFrame &frame)
{
    std::size_t size = ring.frames.size();
    if (ring.count == size) {
        ring.first = (ring.first + 1) % size;
        ring.count -= 1;
        ring.dropped += 1;
    }
    ring.frames[(ring.first + ring.count) % size] = frame;
    ring.count += 1;
}

// handoffTake: called by the feed's thread under the hand-off lock, and by tests.
bool handoffTake(HandoffRing &ring, FeedFrame *frame)
{
    if (ring.count == 0)
        return false;
    *frame = ring.frames[ring.first];
    ring.first = (ring.first + 1) % ring.frames.size();
    ring.count -= 1;
    return true;
}

// pageQueuePut: called by publish under the pages' lock, and by tests.
void pageQueuePut(PageQueue &page, std::shared_ptr<const std::string> message)
{
    if (page.messages.size() >= PAGE_QUEUE_FRAMES)
        page.messages.pop_front();
    page.messages.push_back(std::move(message));
}

void feedStart(bool lockstep, std::uint32_t seed)
{
    startQuietPlayer();
    helloHead = "\"lockstep\":" + std::string(lockstep ? "true" : "false") + ",\"seed\":" + std::to_string(seed) +
                ",\"pathStep\":" + std::to_string(PATH_SAMPLE_STEP) + ",\"pageQueue\":" +
                std::to_string(PAGE_QUEUE_FRAMES);
    stopping = false;
    feedThread = std::thread(runFeed);
}

// feedOffer: the game loop's only contact with the live view.  Holds the hand-off lock
// for one frame's copy; the feed's thread holds it no longer.
void feedOffer(const FeedFrame &frame)
{
    {
        std::lock_guard<std::mutex> hold(handoffLock);
        handoffPut(handoff, frame);
    }
    handoffReady.notify_one();
}

void feedStop()
{
    {
        std::lock_guard<std::mutex> hold(handoffLock);
        stopping = true;
    }
    handoffReady.notify_all();
    if (feedThread.joinable())
        feedThread.join();
    {
        std::lock_guard<std::mutex> hold(pagesLock);
        pages.clear();
    }
    pagesReady.notify_all();
}

bool feedStopped() { return stopping; }

std::shared_ptr<PageQueue> feedSubscribe()
{
    std::lock_guard<std::mutex> hold(pagesLock);
    if (static_cast<int>(pages.size()) >= MAX_PAGES)
        return nullptr;
    auto page = std::make_shared<PageQueue>();
    page->messages.push_back(std::make_shared<const std::string>(helloMessage()));
    pages.push_back(page);
    return page;
}

void feedUnsubscribe(const std::shared_ptr<PageQueue> &page)
{
    std::lock_guard<std::mutex> hold(pagesLock);
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
}

std::shared_ptr<const std::string> feedNext(const std::shared_ptr<PageQueue> &page, int timeoutMs)
{
    std::unique_lock<std::mutex> hold(pagesLock);
    auto watching = [&] { return std::find(pages.begin(), pages.end(), page) != pages.end(); };
    pagesReady.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                        [&] { return !page->messages.empty() || !watching(); });
    if (page->messages.empty() || !watching())
        return nullptr;
    auto message = page->messages.front();
    page->messages.pop_front();
    return message;
}

std::string feedShapes()
{
    std::lock_guard<std::mutex> hold(pagesLock);
    return shapesText;
}

}  // namespace watch
