#!/usr/bin/env python3
"""A small Asteroids player, as a starting point for your own.

It speaks the game server's protocol over UDP and nothing else: standard library only.
Each cycle it sends a request that says which buttons to press and receives a frame:
the vector generator's display list, which it walks far enough to find the ship (where
it stands and which way it points) and the asteroids and the saucer.  It turns towards
the nearest of them and fires every other frame once it points their way.

    python3 player.py [HOST] [PORT]        (default 127.0.0.1 1979)

In the arena:

    asteroids-arena --program py="python3 examples/python/player.py {host} {port}"
"""
import math
import socket
import sys

# The request: the six letters "kelvor", the key byte, a zero.  Bit 0x40 is set in
# every key byte; the others are the buttons.
KEY_HYPERSPACE = 0x01
KEY_FIRE = 0x02
KEY_THRUST = 0x04
KEY_RIGHT = 0x08
KEY_LEFT = 0x10
KEY_ALWAYS = 0x40

FRAME_SIZE = 1026          # 1024 bytes of display list, the frame number, a spare byte
RESEND_AFTER = 1.0         # seconds without a frame before the request goes out again

# The drawing subroutines of the game's ROM that draw the four asteroid shapes and the
# saucer; a JSRL (call) to one of them draws that object at the beam's place.
ASTEROID_SHAPES = {0x8F3, 0x8FF, 0x90D, 0x91A}
SAUCER_SHAPE = 0x929

# Opcodes of the display list (the high four bits of an instruction's first word);
# 0 to 9 are VCTR, a long vector whose opcode sets its scale.
OP_LABS, OP_HALT, OP_JSRL, OP_RTSL, OP_JMPL, OP_SVEC = 0xA, 0xB, 0xC, 0xD, 0xE, 0xF

# The ship is two long vectors in a row of opcode 6 and brightness 12.
SHIP_OP, SHIP_BRIGHTNESS = 6, 12


def request(keys):
    return b"kelvor" + bytes([KEY_ALWAYS | keys, 0])


def read_frame(frame):
    """Walks the display list as the vector generator does.

    Returns (ship, rocks): ship is (x, y, facing_x, facing_y) or None, rocks a list of
    (x, y) for the asteroids and the saucer.  Screen coordinates run from 0 to 1023,
    y upwards.
    """
    def word(n):
        return frame[2 * n] | frame[2 * n + 1] << 8

    rocks = []
    ship = None
    first_ship_point = None   # the beam after the first ship vector
    x = y = anchor_x = anchor_y = 0.0
    scale = 0
    at = 1                    # word 0 is a jump into the list's half in use: start after it
    for _ in range(512):      # an honest list has fewer instructions than words
        if at >= 512:
            break
        w = word(at)
        op = w >> 12
        if op == OP_LABS:     # absolute position and scale: where objects stand
            w2 = word(at + 1)
            anchor_x, anchor_y = float(w2 & 0x3FF), float(w & 0x3FF)
            x, y = anchor_x, anchor_y
            scale = w2 >> 12
            first_ship_point = None
            at += 2
        elif op <= 9:         # VCTR: a long vector, beam moves by (dx, dy)
            w2 = word(at + 1)
            divisor = 1 << ((9 - op - scale) & 15)
            dy = (w & 0x3FF) / divisor * (-1 if w & 0x400 else 1)
            dx = (w2 & 0x3FF) / divisor * (-1 if w2 & 0x400 else 1)
            brightness = w2 >> 12
            x, y = x + dx, y + dy
            if op == SHIP_OP and brightness == SHIP_BRIGHTNESS and dx and dy:
                if first_ship_point is None:
                    first_ship_point = (x, y)
                elif ship is None:
                    ship = (anchor_x, anchor_y,
                            first_ship_point[0] - anchor_x, first_ship_point[1] - anchor_y)
            else:
                first_ship_point = None
            at += 2
        elif op == OP_SVEC:   # a short vector: letters and lives; nothing to find here
            at += 1
        elif op == OP_JSRL:   # a call: the subroutine says what is drawn
            target = w & 0xFFF
            if target in ASTEROID_SHAPES or target == SAUCER_SHAPE:
                rocks.append((anchor_x, anchor_y))
            at += 1
        elif op == OP_JMPL:
            at = w & 0x1FF
        else:                 # HALT (or a return where none belongs): the list ends
            break
    return ship, rocks


def choose_keys(ship, rocks, frame_number):
    """Turn towards the nearest rock; fire every other frame when pointing its way."""
    if ship is None or not rocks:
        return 0
    sx, sy, fx, fy = ship

    def offset(rx, ry):
        dx, dy = rx - sx, ry - sy
        # The screen wraps around left and right: take the shorter way.
        if dx > 512:
            dx -= 1024
        elif dx < -512:
            dx += 1024
        return dx, dy

    tx, ty = min((offset(rx, ry) for rx, ry in rocks), key=lambda d: d[0] ** 2 + d[1] ** 2)
    # The angle from where the ship points to where the rock is, -pi..pi, positive
    # counter-clockwise (y runs upwards): turn left for positive, right for negative.
    angle = math.atan2(fx * ty - fy * tx, fx * tx + fy * ty)
    keys = 0
    if angle > 0.08:
        keys |= KEY_LEFT
    elif angle < -0.08:
        keys |= KEY_RIGHT
    # Fire takes a fresh press each time: every other frame.
    if abs(angle) < 0.35 and frame_number % 2 == 0:
        keys |= KEY_FIRE
    return keys


def main():
    host = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 1979
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(RESEND_AFTER)
    keys = 0
    while True:
        sock.sendto(request(keys), (host, port))
        try:
            frame, _ = sock.recvfrom(2048)
        except socket.timeout:
            continue          # no frame: the request goes out again
        if len(frame) != FRAME_SIZE:
            continue
        ship, rocks = read_frame(frame)
        keys = choose_keys(ship, rocks, frame[1024])


if __name__ == "__main__":
    main()
