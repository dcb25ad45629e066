// draw.js -- reading and drawing one frame record: shared by the viewer's page and the game server's live page
//
// A record is what appendFrameRecord() (record.cpp) writes: the frame's status and keys,
// the vector generator's lines and subroutine calls, and the player's object table with
// its sampled paths.  drawFrame() paints one on a 1024 x 1024 canvas context, layer by
// layer, and tells what it drew.
"use strict";

/*@WIRE@*/
const KINDS = ["?", "AST1", "AST2", "AST3", "AST4", "UFO!", "SHIP", "SHOT"];
const KIND_UFO = 5, KIND_SHIP = 6, KIND_SHOT = 7;
const KEY_BITS = [[WIRE.KEY_LEFT, "LEFT"], [WIRE.KEY_RIGHT, "RIGHT"], [WIRE.KEY_THRUST, "THRUST"], [WIRE.KEY_FIRE, "FIRE"],
                  [WIRE.KEY_HYPERSPACE, "HYPERSPACE"]];
const WRAP_JUMP = 512;
const COLORS = { vector: "232,244,255", unknown: "#888", ast: "#40d0ff", ufo: "#ff50ff", ship: "#ffff40",
                 shot: "#ffa040", own: "#80ff80", hit: "#ff3030", target: "#ff9000", aim: "#ffe040" };
const LAYER_NAMES = ["vectors", "objects", "paths", "collisions", "target", "keys"];

// --- the record -----------------------------------------------------------------------

// The fixed head of the frame record at `at`, with the offset of its body and of the
// next record.  A timeline needs only the heads.
function readHead(d, at) {
  const f = { at };
  f.index = d.getUint32(at, true); at += 4;
  f.sent = d.getUint8(at++); if (f.sent === 0xff) f.sent = -1;
  f.events = d.getUint8(at++);
  f.game = d.getUint16(at, true); at += 2;
  f.score = d.getUint32(at, true); at += 4;
  f.ships = d.getUint8(at++);
  f.wave = d.getUint8(at++);
  f.keys = d.getUint8(at++);
  f.flags = d.getUint8(at++);
  f.ship = d.getInt8(at++);
  f.target = d.getInt8(at++);
  f.aimX = d.getInt16(at, true); f.aimY = d.getInt16(at + 2, true); at += 4;
  f.nSeg = d.getUint16(at, true); f.nCall = d.getUint16(at + 2, true); f.nObj = d.getUint8(at + 4); at += 5;
  f.body = at;
  at += f.nSeg * 9 + f.nCall * 6;
  for (let i = 0; i < f.nObj; i++) at += 15 + 4 * d.getUint8(at + 14);
  f.end = at;
  return f;
}

// The head with its lines, calls and objects decoded.
function readBody(d, head) {
  const f = Object.assign({}, head);
  let at = head.body;
  f.segs = new Array(f.nSeg);
  for (let i = 0; i < f.nSeg; i++, at += 9)
    f.segs[i] = [d.getInt16(at, true) / 8, d.getInt16(at + 2, true) / 8, d.getInt16(at + 4, true) / 8,
                 d.getInt16(at + 6, true) / 8, d.getUint8(at + 8)];
  f.calls = new Array(f.nCall);
  for (let i = 0; i < f.nCall; i++, at += 6)
    f.calls[i] = [d.getInt16(at, true) / 8, d.getInt16(at + 2, true) / 8, d.getUint16(at + 4, true)];
  f.objects = new Array(f.nObj);
  for (let i = 0; i < f.nObj; i++) {
    const o = { kind: d.getUint8(at), radius: d.getUint8(at + 1), x: d.getInt16(at + 2, true),
                y: d.getInt16(at + 4, true), kolt: d.getUint16(at + 6, true), hitX: d.getInt16(at + 8, true),
                hitY: d.getInt16(at + 10, true), fireLock: d.getInt16(at + 12, true), path: [] };
    const n = d.getUint8(at + 14); at += 15;
    for (let k = 0; k < n; k++, at += 4) o.path.push([d.getInt16(at, true), d.getInt16(at + 2, true)]);
    f.objects[i] = o;
  }
  return f;
}

function keyText(k) {
  if (k < 0) return "?";
  const names = KEY_BITS.filter(([bit]) => k & bit).map(([, n]) => n);
  return names.length ? names.join(" ") : "-";
}

// Boxes for the key bits, lit where k has them; cls "sent" colours the keys sent.
function keyBoxes(k, cls) {
  return KEY_BITS.map(([bit, n]) => '<span class="key ' + cls + (k >= 0 && (k & bit) ? " on" : "") + '">' + n +
                      "</span>").join("");
}

// --- drawing --------------------------------------------------------------------------

const Y = y => 1024 - y;

function kindColor(o) {
  if (o.kind === KIND_SHOT) return o.fireLock === 42 ? COLORS.own : COLORS.shot;
  return o.kind === KIND_UFO ? COLORS.ufo : o.kind === KIND_SHIP ? COLORS.ship : COLORS.ast;
}

function vectorStyle(z) { return "rgba(" + COLORS.vector + "," + (0.2 + 0.8 * z / 15).toFixed(3) + ")"; }

function drawLine(g, x0, y0, x1, y1, z) {
  if (x0 === x1 && y0 === y1) {
    g.fillStyle = vectorStyle(z);
    g.beginPath(); g.arc(x0, Y(y0), 2, 0, 2 * Math.PI); g.fill();
    return;
  }
  g.strokeStyle = vectorStyle(z);
  g.beginPath(); g.moveTo(x0, Y(y0)); g.lineTo(x1, Y(y1)); g.stroke();
}

function drawVectors(g, f, shapes, drawn) {
  g.lineWidth = 1.5;
  g.lineCap = "round";
  for (const s of f.segs) drawLine(g, s[0], s[1], s[2], s[3], s[4]);
  for (const [x0, y0, id] of f.calls) {
    const shape = shapes[id];
    if (shape && shape.kind === "asteroid") drawn.asteroids++;
    if (shape && shape.kind === "ufo") drawn.ufos++;
    if (!shape || !shape.known) {
      g.strokeStyle = COLORS.unknown;
      g.lineWidth = 1;
      g.strokeRect(x0 - 4, Y(y0) - 4, 8, 8);
      g.lineWidth = 1.5;
      drawn.unknownCalls++;
      continue;
    }
    let x = x0, y = y0;
    if (shape.labs) {   // a subroutine that places itself
      x = shape.labs.x; y = shape.labs.y;
      drawn.placed.push([shape.address, x, y]);
    }
    const k = shape.strokes;
    for (let i = 0; i + 2 < k.length; i += 3) {
      if (k[i + 2] > 0) drawLine(g, x, y, x + k[i], y + k[i + 1], k[i + 2]);
      x += k[i]; y += k[i + 1];
    }
  }
}

function circle(g, x, y, r, color, width) {
  g.strokeStyle = color; g.lineWidth = width;
  g.beginPath(); g.arc(x, Y(y), r, 0, 2 * Math.PI); g.stroke();
}

function label(g, x, y, text, color, size) {
  g.fillStyle = color; g.font = size + "px monospace";
  g.fillText(text, x, Y(y));
}

function drawObjects(g, f, drawn) {
  g.globalAlpha = 0.6;
  f.objects.forEach((o, i) => {
    const c = kindColor(o);
    circle(g, o.x, o.y, o.radius, c, 1);
    drawn.objects++;
    if (o.kind >= 1 && o.kind <= 4) drawn.asteroidObjects++;
    if (o.kind === KIND_UFO && i > 0 && f.objects[i - 1].kind === KIND_UFO) return;   // the UFO's copies
    let t = KINDS[o.kind] || "?";
    if (o.kind !== KIND_SHOT && o.fireLock > 0) t += " L" + o.fireLock;
    g.globalAlpha = 1;
    label(g, o.x + o.radius * 0.7 + 2, o.y + o.radius * 0.7 + 2, t, c, 11);
    g.globalAlpha = 0.6;
  });
  g.globalAlpha = 1;
}

function drawPaths(g, f, drawn) {
  g.setLineDash([6, 4]); g.lineWidth = 1; g.globalAlpha = 0.55;
  for (const o of f.objects) {
    if (!o.path.length) continue;
    g.strokeStyle = kindColor(o);
    g.beginPath(); g.moveTo(o.x, Y(o.y));
    let lx = o.x, ly = o.y;
    for (const [x, y] of o.path) {
      if (Math.abs(x - lx) > WRAP_JUMP || Math.abs(y - ly) > WRAP_JUMP) g.moveTo(x, Y(y));
      else g.lineTo(x, Y(y));
      lx = x; ly = y;
    }
    g.stroke();
    drawn.paths++;
  }
  g.setLineDash([]); g.globalAlpha = 1;
}

function drawCollisions(g, f, drawn) {
  for (const o of f.objects) {
    if (!o.kolt) continue;
    circle(g, o.x, o.y, o.radius + 4, COLORS.hit, 2);
    g.beginPath();
    g.moveTo(o.hitX - 8, Y(o.hitY - 8)); g.lineTo(o.hitX + 8, Y(o.hitY + 8));
    g.moveTo(o.hitX - 8, Y(o.hitY + 8)); g.lineTo(o.hitX + 8, Y(o.hitY - 8));
    g.stroke();
    label(g, o.hitX + 10, o.hitY - 14, "kolt " + o.kolt, COLORS.hit, 11);
    drawn.collisions++;
  }
}

function drawTarget(g, f, drawn) {
  const t = f.objects[f.target];
  if (f.target < 0 || !t) return;
  const r = t.radius + 10;
  circle(g, t.x, t.y, r, COLORS.target, 2.5);
  g.beginPath();
  g.moveTo(t.x - r - 8, Y(t.y)); g.lineTo(t.x - r + 6, Y(t.y));
  g.moveTo(t.x + r - 6, Y(t.y)); g.lineTo(t.x + r + 8, Y(t.y));
  g.moveTo(t.x, Y(t.y - r - 8)); g.lineTo(t.x, Y(t.y - r + 6));
  g.moveTo(t.x, Y(t.y + r - 6)); g.lineTo(t.x, Y(t.y + r + 8));
  g.stroke();
  drawn.target = { x: t.x, y: t.y, kind: KINDS[t.kind], index: f.target };
  const s = f.objects[f.ship];
  if (f.ship >= 0 && s && f.aimX >= 0) {
    g.strokeStyle = COLORS.aim; g.lineWidth = 1.5; g.setLineDash([6, 4]);
    g.beginPath(); g.moveTo(s.x, Y(s.y)); g.lineTo(f.aimX, Y(f.aimY)); g.stroke();
    g.setLineDash([]);
    circle(g, f.aimX, f.aimY, 5, COLORS.aim, 1.5);
    drawn.aim = { x: f.aimX, y: f.aimY };
  }
}

function drawKeys(g, f, heading) {
  label(g, 8, 1004, heading, "#c0c0c0", 16);
  label(g, 8, 8, (f.sent >= 0 ? "sent: " + keyText(f.sent) + "   " : "") + "decided: " + keyText(f.keys), COLORS.aim, 16);
}

// Clears the canvas and draws the decoded frame f (none: a black screen) with the layers
// switched on; shapes is the shape table the record's calls index (shapesJson() in
// record.cpp: a shape with "labs" draws from its own place); heading is the line
// at the top of the keys layer.  Returns what it drew, for people and for the tests
// (placed: [address, x, y] where each subroutine that places itself began to draw).
function drawFrame(g, f, shapes, layers, heading) {
  g.fillStyle = "#000"; g.fillRect(0, 0, 1024, 1024);
  const drawn = { asteroids: 0, ufos: 0, unknownCalls: 0, placed: [], objects: 0, asteroidObjects: 0, paths: 0,
                  collisions: 0, target: null, aim: null, layers: Object.assign({}, layers) };
  if (f) {
    if (layers.vectors) drawVectors(g, f, shapes, drawn);
    if (layers.objects) drawObjects(g, f, drawn);
    if (layers.paths) drawPaths(g, f, drawn);
    if (layers.collisions) drawCollisions(g, f, drawn);
    if (layers.target) drawTarget(g, f, drawn);
    if (layers.keys) drawKeys(g, f, heading);
  }
  return drawn;
}

// One line per object kind present: "12: 8 AST1, 3 SHOT, 1 SHIP".
function objectCounts(f) {
  const count = {};
  for (const o of f.objects) count[KINDS[o.kind]] = (count[KINDS[o.kind]] || 0) + 1;
  return f.objects.length + ": " + Object.entries(count).map(([k, n]) => n + " " + k).join(", ");
}
