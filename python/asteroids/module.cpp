// module.cpp -- the C++ half of the Python package asteroids: games, observations, the ace
//
// The package's Python files (__init__.py, spaces.py, serve.py) build the public API on
// these: Games, the vector of games (gym/games.h) with the numpy arrays it writes into;
// observe, one frame's observation; Ace, the ace as an object; and the tables of actions
// and columns.  Games checks every argument before it changes anything, and steps with
// the interpreter's lock released.
#include "ace/ace.h"
#include "game/random.h"
#include "gym/actions.h"
#include "gym/games.h"
#include "gym/observe.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using ace::AcePlayer;
using game::random16Game;

namespace py = pybind11;

namespace {

using ImageSize = std::pair<int, int>;   // height, width

gym::ObsForm obsFormFrom(const std::string &obsType, const ImageSize &size)
{
    gym::ObsForm form;
    // The kind name is checked first; the size is checked for every kind, also those that draw no
    // image.
    if (!gym::obsKindFromName(obsType, &form.kind))
        throw py::value_error("unknown observation kind '" + obsType + "': 'frame', 'objects' or 'pixels'");
    if (size.first < 1 || size.first > gym::PIXELS_MAX_SIZE || size.second < 1 || size.second > gym::PIXELS_MAX_SIZE)
        throw py::value_error("image_size must be (height, width), each 1.." + std::to_string(gym::PIXELS_MAX_SIZE));
    form.height = size.first;
    form.width = size.second;
    return form;
}

// The shape of one observation, after the leading dimensions.
std::vector<py::ssize_t> obsShape(const gym::ObsForm &form)
{
    // frame gives its bytes, objects a table; pixels breaks out to height by width.
    switch (form.kind) {
    case gym::ObsKind::Frame:
        return {FRAME_SIZE};
    case gym::ObsKind::Objects:
        return {gym::OBJECT_ROWS, gym::OBJECT_COLUMNS};
    case gym::ObsKind::Pixels:
        break;
    }
    return {form.height, form.width};
}

// shape holds the leading dimensions: {n} for Games gives (n, OBJECT_ROWS, OBJECT_COLUMNS) float
// for objects; {} gives one observation; frame and pixels are uint8.
py::array newObsArray(const gym::ObsForm &form, std::vector<py::ssize_t> shape)
{
    for (py::ssize_t d : obsShape(form))
        shape.push_back(d);
    if (form.kind == gym::ObsKind::Objects)
        return py::array_t<float>(shape);
    return py::array_t<std::uint8_t>(shape);
}

// A frame as bytes, bytearray, memoryview or a uint8 array of FRAME_SIZE bytes.
py::buffer_info frameBuffer(const py::buffer &frame)
{
    py::buffer_info info = frame.request();
    // itemsize 1 and FRAME_SIZE items: a uint16 array of 513 items holds the bytes but is refused;
    // the message gives its size in bytes.
    if (info.itemsize != 1 || info.size != FRAME_SIZE)
        throw py::value_error("a frame is " + std::to_string(FRAME_SIZE) + " bytes (got " +
                              std::to_string(info.size * info.itemsize) + ")");
    // Refused as well: a 2-D or strided view of the right size, since the pointer is read as one
    // run of bytes.
    if (info.ndim != 1 || info.strides[0] != 1)
        throw py::value_error("a frame must be one contiguous row of bytes");
    return info;
}

// The vector of games and the arrays it writes.
class Games {
public:
    Games(int numEnvs, const std::string &obsType, ImageSize imageSize, bool fullActionSpace, int maxFrames,
          bool autoreset, int numThreads)
    {
        // Every argument is checked before any array exists, so a throw leaves nothing half made.
        if (numEnvs < 1)
            throw py::value_error("num_envs must be at least 1 (got " + std::to_string(numEnvs) + ")");
        form_ = obsFormFrom(obsType, imageSize);
        if (maxFrames < 2)
            throw py::value_error("max_frames must be at least 2 (got " + std::to_string(maxFrames) + ")");
        if (numThreads < 1)
            throw py::value_error("num_threads must be at least 1 (got " + std::to_string(numThreads) + ")");
        full_ = fullActionSpace;
        py::ssize_t n = numEnvs;
        // Each array is made once here and its memory handed to GameVector below: steps write into
        // these same arrays, which Python reads through the attributes.
        obs = newObsArray(form_, {n});
        reward = py::array_t<float>(n);
        terminated = py::array_t<bool>(n);
        truncated = py::array_t<bool>(n);
        autoresetDone = py::array_t<bool>(n);
        for (py::array_t<std::int64_t> *a : {&seed, &frame, &score, &ships, &wave, &shipsLost, &hyperspace})
            *a = py::array_t<std::int64_t>(n);
        // Aggregate initialization: the pointers must come in the order of StepArrays's fields.
        gym::StepArrays out{static_cast<unsigned char *>(obs.mutable_data()),
                            reward.mutable_data(),
                            terminated.mutable_data(),
                            truncated.mutable_data(),
                            autoresetDone.mutable_data(),
                            seed.mutable_data(),
                            frame.mutable_data(),
                            score.mutable_data(),
                            ships.mutable_data(),
                            wave.mutable_data(),
                            shipsLost.mutable_data(),
                            hyperspace.mutable_data()};
        games_ = std::make_unique<gym::GameVector>(numEnvs, form_, fullActionSpace, maxFrames, autoreset, numThreads, out);
        // Constructing the arrays sets no contents; zero makes them read as zeros before the first
        // reset.
        zero();
    }

    // The seeds: a list (at least num_envs of them, 0..2^32-1), or the first of a run of
    // seeds, one more a game.
    void reset(const std::optional<std::vector<long long>> &list, long long base)
    {
        std::vector<std::uint32_t> seeds;
        if (list) {
            // More seeds than games are taken, and every one of them is checked, the extra ones
            // too.
            if (static_cast<int>(list->size()) < games_->count())
                throw py::value_error("seeds must hold at least num_envs (" + std::to_string(games_->count()) +
                                      ") seeds (got " + std::to_string(list->size()) + ")");
            for (long long s : *list) {
                checkSeed(s);
                seeds.push_back(static_cast<std::uint32_t>(s));
            }
        }
        // base is checked even when a list is given.
        checkSeed(base);
        std::lock_guard<std::mutex> busy(busy_);
        games_->setSeeds(std::move(seeds), static_cast<std::uint32_t>(base));
        // The GIL is released only after every Python object has been read.
        py::gil_scoped_release unlocked;
        games_->reset();
    }

    void step(const py::object &actionsObject)
    {
        std::lock_guard<std::mutex> busy(busy_);
        // Before any reset: std::logic_error, which Python sees as RuntimeError.
        if (!games_->ready())
            throw std::logic_error("step before reset");
        if (!py::isinstance<py::array>(actionsObject))
            throw py::type_error("actions must be a numpy array of integers, one per game");
        py::array actions = py::reinterpret_borrow<py::array>(actionsObject);
        py::dtype type = actions.dtype();
        char kind = type.kind();
        if (kind != 'i' && kind != 'u')
            throw py::type_error(std::string("actions must be integers (got dtype ") + std::string(py::str(type)) + ")");
        if (actions.ndim() != 1 || actions.shape(0) != games_->count())
            throw py::value_error("actions must have shape (" + std::to_string(games_->count()) + ",)");
        // The integers numpy makes by default (int64 in the machine's order, in one run) are
        // read where they lie; any others are converted first (a step of 64 games is about
        // 12 microseconds, the conversion's call a few tenths of one).
        py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> converted;
        const std::int64_t *a;
        // Read in place only when signed, 8 bytes, in native order and C-contiguous: an int32
        // array or a strided slice goes through the conversion.
        if (kind == 'i' && type.itemsize() == sizeof(std::int64_t) && type.byteorder() == '=' &&
            (actions.flags() & py::array::c_style)) {
            a = static_cast<const std::int64_t *>(actions.data());
        } else {
            // forcecast converts and copies; null when numpy cannot; converted lives until the end
            // of step, so a stays valid through games_->step.
            converted = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(actions);
            if (!converted)
                throw py::type_error("actions could not be read as 64-bit integers");
            a = converted.data();
        }
        // Every action is checked before any game steps, so a bad one leaves all games as they
        // were.
        int n = gym::actionCount(full_);
        for (int i = 0; i < games_->count(); ++i)
            if (a[i] < 0 || a[i] >= n)
                throw py::value_error("action " + std::to_string(a[i]) + " of game " + std::to_string(i) +
                                      " is out of range 0.." + std::to_string(n - 1));
        py::gil_scoped_release unlocked;
        games_->step(a);
    }

    bool ready() const { return games_->ready(); }
    int threads() const { return games_->threads(); }

    py::array obs;
    py::array_t<float> reward;
    py::array_t<bool> terminated, truncated, autoresetDone;
    py::array_t<std::int64_t> seed, frame, score, ships, wave, shipsLost, hyperspace;

private:
    // 0..4294967295, the range of std::uint32_t, so the cast after it loses nothing.
    static void checkSeed(long long s)
    {
        if (s < 0 || s > 0xFFFFFFFFLL)
            throw py::value_error("a seed is 0.." + std::to_string(0xFFFFFFFFLL) + " (got " + std::to_string(s) + ")");
    }

    void zero()
    {
        // Every array the constructor made, the same set that StepArrays points into.
        for (py::array *a : std::initializer_list<py::array *>{&obs, &reward, &terminated, &truncated, &autoresetDone,
                                                               &seed, &frame, &score, &ships, &wave, &shipsLost,
                                                               &hyperspace})
            std::memset(a->mutable_data(), 0, static_cast<std::size_t>(a->nbytes()));
    }

    gym::ObsForm form_;
    bool full_ = false;
    std::unique_ptr<gym::GameVector> games_;
    std::mutex busy_;   // one call at a time, whatever Python threads do
};

py::array observeFrame(const py::buffer &frame, const std::string &obsType, ImageSize imageSize)
{
    gym::ObsForm form = obsFormFrom(obsType, imageSize);
    py::buffer_info info = frameBuffer(frame);
    // No leading dimensions: a new array holding one observation, on each call.
    py::array out = newObsArray(form, {});
    gym::observe(static_cast<const unsigned char *>(info.ptr), form, out.mutable_data());
    return out;
}

// The ace as an object: one per run, as the arena plays it.
class Ace {
public:
    int act(const py::buffer &frame)
    {
        py::buffer_info info = frameBuffer(frame);
        // The mask keeps the five key bits of wire.h, 0x01 through 0x10, which sum to 0x1F.
        return player_.play(static_cast<const unsigned char *>(info.ptr), FRAME_SIZE) & 0x1F;
    }
    int direction() const { return player_.direction(); }

private:
    AcePlayer player_;
};

} // namespace

PYBIND11_MODULE(_asteroids, m)
{
    m.doc() = "The C++ half of the package asteroids (use the package itself: import asteroids).";

    // The attribute autoreset is the array autoresetDone, not the constructor's flag of that name.
    py::class_<Games>(m, "Games")
        .def(py::init<int, const std::string &, ImageSize, bool, int, bool, int>(), py::arg("num_envs"),
             py::arg("obs_type"), py::arg("image_size"), py::arg("full_action_space"), py::arg("max_frames"),
             py::arg("autoreset"), py::arg("num_threads"))
        .def("reset", &Games::reset, py::arg("seeds"), py::arg("base"))
        .def("step", &Games::step, py::arg("actions"))
        .def_property_readonly("ready", &Games::ready)
        .def_property_readonly("num_threads", &Games::threads)
        .def_readonly("obs", &Games::obs)
        .def_readonly("reward", &Games::reward)
        .def_readonly("terminated", &Games::terminated)
        .def_readonly("truncated", &Games::truncated)
        .def_readonly("autoreset", &Games::autoresetDone)
        .def_readonly("seed", &Games::seed)
        .def_readonly("frame", &Games::frame)
        .def_readonly("score", &Games::score)
        .def_readonly("ships", &Games::ships)
        .def_readonly("wave", &Games::wave)
        .def_readonly("ships_lost", &Games::shipsLost)
        .def_readonly("hyperspace", &Games::hyperspace);

    // By default objects, and a square image of PIXELS_DEFAULT_SIZE.
    m.def("observe", &observeFrame, py::arg("frame"), py::arg("obs_type") = "objects",
          py::arg("image_size") = ImageSize{gym::PIXELS_DEFAULT_SIZE, gym::PIXELS_DEFAULT_SIZE});

    py::class_<Ace>(m, "Ace")
        .def(py::init<>())
        .def("act", &Ace::act, py::arg("frame"))
        .def_property_readonly("direction", &Ace::direction);

    m.def("game_of", [](long long seed) {
        if (seed < 0 || seed > 0xFFFFFFFFLL)
            throw py::value_error("a seed is 0..4294967295");
        return random16Game(static_cast<std::uint32_t>(seed));
    }, py::arg("seed"));

    // frames may be 0; the checks run with the GIL held, the model without it.
    m.def("play_model", [](int count, int frames, int threads) {
        if (count < 1 || frames < 0 || threads < 1)
            throw py::value_error("count and threads at least 1, frames at least 0");
        py::gil_scoped_release unlocked;
        return gym::playModel(count, frames, threads);
    }, py::arg("count"), py::arg("frames"), py::arg("threads"));

    // The argument arrives already converted to C-contiguous int64; its rows are steps' actions,
    // its columns games.
    m.def("replay_model", [](py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> actions, long long base,
                             int steps, int maxFrames, int threads) {
        if (actions.ndim() != 2 || actions.shape(0) < 1 || actions.shape(1) < 1 || steps < 0 || threads < 1 ||
            maxFrames < 2 || base < 0 || base > 0xFFFFFFFFLL)
            throw py::value_error("actions of shape (rows, games), steps at least 0, threads at least 1");
        const std::int64_t *a = actions.data();
        // Every entry is checked against ACTION_COUNT before the GIL is released.
        for (py::ssize_t j = 0; j < actions.size(); ++j)
            if (a[j] < 0 || a[j] >= gym::ACTION_COUNT)
                throw py::value_error("an action out of range");
        // shape(0) gives the rows of actions, shape(1) the number of games.
        int rows = static_cast<int>(actions.shape(0)), count = static_cast<int>(actions.shape(1));
        py::gil_scoped_release unlocked;
        return gym::replayModel(count, static_cast<std::uint32_t>(base), a, rows, steps, maxFrames, threads);
    }, py::arg("actions"), py::arg("base"), py::arg("steps"), py::arg("max_frames"), py::arg("threads"));

    py::list actions;
    for (const gym::Action &a : gym::ACTIONS)
        actions.append(py::make_tuple(a.name, a.keys));
    m.attr("ACTIONS") = actions;
    py::list columns;
    for (const char *name : gym::OBJECT_COLUMN_NAMES)
        columns.append(name);
    m.attr("OBJECT_COLUMNS") = columns;
    m.attr("OBJECT_ROWS") = gym::OBJECT_ROWS;
    m.attr("OBJECT_SHIP_ROW") = gym::OBJECT_SHIP_ROW;
    m.attr("OBJECT_SAUCER_ROW") = gym::OBJECT_SAUCER_ROW;
    m.attr("OBJECT_FIRST_ROCK") = gym::OBJECT_FIRST_ROCK;
    m.attr("OBJECT_FIRST_SHOT") = gym::OBJECT_FIRST_SHOT;
    m.attr("FULL_ACTIONS") = gym::FULL_ACTIONS;
    m.attr("FRAME_SIZE") = FRAME_SIZE;
    m.attr("KEY_HYPERSPACE") = KEY_HYPERSPACE;
    m.attr("KEY_FIRE") = KEY_FIRE;
    m.attr("KEY_THRUST") = KEY_THRUST;
    m.attr("KEY_RIGHT") = KEY_RIGHT;
    m.attr("KEY_LEFT") = KEY_LEFT;
    m.attr("LINK_PORT") = LINK_PORT;
    // REQUEST_WORD_SIZE bytes, so the C string's trailing NUL is left out.
    m.attr("REQUEST_WORD") = py::bytes(REQUEST_WORD, REQUEST_WORD_SIZE);
}
