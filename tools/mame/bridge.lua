-- bridge.lua -- inside MAME: serves the arcade machine's display lists over the game link
--
-- asteroids-mame hands this script to MAME (-autoboot_script) and passes its settings in
-- the environment.  After every start of the vector generator (a write to $3000) the half
-- of vector memory that word 0 points to is complete: it goes out as one frame.  The keys
-- of the latest request are held on the switches through read taps, so the program sees
-- them at its very next read.  The launcher talks to the script over a control socket:
-- "ready PORT" and "done" go to it, "stop" comes from it.

package.path = package.path .. ";/usr/share/lua/5.3/?.lua"
package.cpath = package.cpath .. ";/usr/lib/x86_64-linux-gnu/lua/5.3/?.so;/usr/lib/aarch64-linux-gnu/lua/5.3/?.so"

-- The link's facts (frame and request bytes, key bits), written in by the build from
-- lib/wire/wire.h.
--@WIRE@

local machine = manager.machine
local loaded, socket = pcall(require, "socket")
if not loaded then
    io.stderr:write("asteroids-mame bridge: LuaSocket cannot be loaded (Debian package lua-socket): " ..
                    tostring(socket) .. "\n")
    machine:exit()
    return
end

local function setting(name, default)
    local v = os.getenv("ASTEROIDS_BRIDGE_" .. name)
    if v == nil or v == "" then return default end
    return v
end

local BIND = setting("BIND", "127.0.0.1")
local PORT = tonumber(setting("PORT", "1979"))
local LOCKSTEP = setting("LOCKSTEP", "0") == "1"
local FRAME_LIMIT = tonumber(setting("FRAMES", "0"))
local SECONDS_LIMIT = tonumber(setting("SECONDS", "0"))
local STATS_FILE = setting("STATS", nil)
local CONTROL_PORT = tonumber(setting("CONTROL", "0"))

-- The machine, as the arcade program keeps it.
local VRAM = 0x4000
local HALF_BYTES = WIRE.FRAME_NUMBER_AT - 2   -- words 1..511 of a half
local RAM_PLAYERS = 0x1C             -- players in the game, 0: none
local RAM_SCORE = 0x52               -- two BCD bytes, in tens: $52 low, $53 high
local PERIOD = 1 / 61.523438         -- the driver's screen refresh
local WARM_UP_GOES = 600             -- lock step: frames run freely before the first request at most
local WAIT_SLICE = 0.25              -- seconds a lock-step wait sleeps before it looks at the limits

-- The request's key bits on the switch addresses (bit 7 set: pressed).
local KEY_OF = {
    [0x2003] = WIRE.KEY_HYPERSPACE,
    [0x2004] = WIRE.KEY_FIRE,
    [0x2405] = WIRE.KEY_THRUST,
    [0x2406] = WIRE.KEY_RIGHT,
    [0x2407] = WIRE.KEY_LEFT,
}
local COIN, START = 0x2400, 0x2403

local cpu = machine.devices[":maincpu"]
local mem = cpu.spaces["program"]

local control = socket.udp()
control:setsockname("127.0.0.1", 0)
control:setpeername("127.0.0.1", CONTROL_PORT)
control:settimeout(0)

local link = socket.udp()
local bound, bindError = link:setsockname(BIND, PORT)
if not bound then
    control:send("error bind " .. tostring(bindError))
    machine:exit()
    return
end
link:settimeout(0)
local _, boundPort = link:getsockname()
control:send("ready " .. tostring(boundPort))

local run = {
    goes = 0, framesSent = 0, requests = 0, ignored = 0, late = 0, sendFailures = 0,
    started = false, startTime = 0, endTime = 0, longestGap = 0,
}
local keys = 0                 -- the keys held on the switches
local client = nil             -- where frames go: the latest request's sender
local clientPort = nil
local answerDue = false        -- lock step: a request waits for its frame
local warm = not LOCKSTEP      -- lock step: the machine has run to its first game
local nextDue = nil            -- real time: when the next frame is due
local lastSent = nil           -- real time: when the last frame went out
local coinPhase = 0
local coinDown, startDown = false, false
local games = {}               -- {score, frames, finished}
local inGame = false
local stopping = false         -- stop asked for (limit, signal): finish at the next chance
local finished = false

local function bcd(b) return (b >> 4) * 10 + (b & 15) end

local function score()
    return (bcd(mem:read_u8(RAM_SCORE + 1)) * 100 + bcd(mem:read_u8(RAM_SCORE))) * 10
end

-- "kelvor", keys, 0: the key byte; nil for any other datagram (another length, another
-- word, a last byte other than 0), as the game server reads a request.
local function requestKeys(data)
    if #data ~= WIRE.REQUEST_SIZE or data:sub(1, WIRE.REQUEST_WORD_SIZE) ~= WIRE.REQUEST_WORD or
       data:byte(WIRE.REQUEST_LAST_AT + 1) ~= 0 then
        return nil
    end
    return data:byte(WIRE.REQUEST_KEYS_AT + 1)
end

local function limitReached(now)
    if FRAME_LIMIT > 0 and run.framesSent >= FRAME_LIMIT then return true end
    return SECONDS_LIMIT > 0 and run.started and now - run.startTime >= SECONDS_LIMIT
end

-- "stop" from the launcher stops the run; so does a launcher that has gone (killed, say):
-- the control socket is connected, so a heartbeat to a closed port comes back refused.
local function pollControl()
    while true do
        local msg, err = control:receive()
        if msg == nil then
            if err == "connection refused" then stopping = true end
            return
        end
        if msg == "stop" then stopping = true end
    end
end

local function heartbeat()
    local sent, err = control:send("alive")
    if sent == nil and err == "connection refused" then stopping = true end
end

-- Takes one datagram from the link if there is one: a request sets the keys and the
-- client.  True when it was a request.
local function takeDatagram()
    local data, ip, port = link:receivefrom()
    if data == nil then return false, false end
    local k = requestKeys(data)
    if k == nil then
        run.ignored = run.ignored + 1
        return true, false
    end
    run.requests = run.requests + 1
    keys = k
    client, clientPort = ip, port
    if not run.started then
        run.started = true
        run.startTime = socket.gettime()
    end
    return true, true
end

-- Lock step: holds the machine until the next request (true) or a stop (false).
local function waitRequest()
    while true do
        pollControl()
        if stopping or limitReached(socket.gettime()) then return false end
        local got, request = takeDatagram()
        if request then return true end
        if not got and #socket.select({link, control}, nil, WAIT_SLICE) == 0 then heartbeat() end
    end
end

local function sendFrame()
    local w0 = mem:read_u16(VRAM)
    local first = (w0 & 0x200) ~= 0 and VRAM + 0x402 or VRAM + 2
    run.framesSent = run.framesSent + 1
    local packet = string.char(w0 & 0xFF, w0 >> 8) .. mem:read_range(first, first + HALF_BYTES - 1, 8) ..
                   string.char(run.framesSent & 0xFF, 0)
    assert(#packet == WIRE.FRAME_SIZE)
    if not link:sendto(packet, client, clientPort) then
        run.sendFailures = run.sendFailures + 1
    end
end

-- Real time: a frame later than a whole period after its due time counts as late.
local function timeFrame(now)
    if lastSent ~= nil and now - lastSent > run.longestGap then run.longestGap = now - lastSent end
    lastSent = now
    if nextDue == nil then
        nextDue = now
    else
        nextDue = nextDue + PERIOD
    end
    if now - nextDue > PERIOD then
        run.late = run.late + 1
        if now - nextDue > 8 * PERIOD then nextDue = now end
    end
end

-- Games as the machine's memory shows them; coins and START while none is played.
local function followGame()
    local playing = mem:read_u8(RAM_PLAYERS) ~= 0
    if playing and not inGame then
        games[#games + 1] = {score = 0, frames = 0, finished = false}
    elseif inGame and not playing then
        games[#games].finished = true
    end
    inGame = playing
    if playing then
        local g = games[#games]
        g.score = score()
        g.frames = g.frames + 1
        coinPhase = 0
        coinDown, startDown = false, false
    else
        coinDown = coinPhase % 32 < 4
        startDown = coinPhase % 32 >= 16 and coinPhase % 32 < 20
        coinPhase = coinPhase + 1
    end
end

local function writeStats()
    if STATS_FILE == nil then return end
    local f = io.open(STATS_FILE .. ".part", "w")
    if f == nil then return end
    local seconds = run.started and run.endTime - run.startTime or 0
    f:write(string.format("frames_sent %d\nrequests %d\nignored %d\nlate %d\nsend_failures %d\ngoes %d\nseconds %.6f\nlongest_gap %.6f\n",
                          run.framesSent, run.requests, run.ignored, run.late, run.sendFailures, run.goes, seconds,
                          run.longestGap))
    for i, g in ipairs(games) do
        f:write(string.format("game %d %d %d %d\n", i, g.score, g.frames, g.finished and 1 or 0))
    end
    f:close()
    os.rename(STATS_FILE .. ".part", STATS_FILE)
end

local function finish()
    if finished then return end
    finished = true
    run.endTime = socket.gettime()
    writeStats()
    control:send("done")
    machine:exit()
end

local function onGo()
    if finished then return end
    run.goes = run.goes + 1
    followGame()
    pollControl()
    local now = socket.gettime()
    if LOCKSTEP then
        if answerDue then
            sendFrame()
            answerDue = false
        end
        if not warm and (inGame or run.goes >= WARM_UP_GOES) then warm = true end
        if stopping or limitReached(now) then return finish() end
        if warm then
            if waitRequest() then answerDue = true else finish() end
        end
        return
    end
    while true do
        local got = takeDatagram()
        if not got then break end
    end
    if stopping or limitReached(now) then return finish() end
    if client ~= nil then
        timeFrame(now)
        sendFrame()
    end
end

local function onSwitchRead(offset, data, mask)
    local bit = KEY_OF[offset]
    local down
    if bit ~= nil then
        down = (keys & bit) ~= 0 and warm
    elseif offset == COIN then
        down = coinDown
    elseif offset == START then
        down = startDown
    else
        return data
    end
    if down then return data | 0x80 end
    return data & 0x7F
end

-- Keep the handles: a tap lives as long as its handle.
goTap = mem:install_write_tap(0x3000, 0x3000, "asteroids-bridge-go", function(offset, data, mask)
    onGo()
end)
-- Only the switches the bridge drives: the program polls $2002 (the vector generator's
-- state) in a tight loop, and every tapped read costs a call into Lua.
switchTap0 = mem:install_read_tap(0x2003, 0x2004, "asteroids-bridge-in0", onSwitchRead)
switchTap1 = mem:install_read_tap(0x2400, 0x2407, "asteroids-bridge-in1", onSwitchRead)

-- A stop must get through even while the program never starts the vector generator.
local framesDone = 0
frameDone = emu.register_frame_done(function()
    if finished then return end
    framesDone = framesDone + 1
    if framesDone % 64 == 0 then heartbeat() end
    pollControl()
    if stopping then finish() end
end)
