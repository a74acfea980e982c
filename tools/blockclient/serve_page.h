// The page insblock serve shows: the three units side by side, their
// requests as buttons. Everything it needs is here; it loads nothing from
// elsewhere.
#pragma once

namespace blockserve {

// Served at "/" as text/html, and loads its stylesheet and script from /insblock.css and
// /insblock.js rather than inline, since the Content-Security-Policy that setCommonHeaders sends
// (default-src 'self') refuses inline style and script. The script is deferred so it runs after
// the body is parsed, when build() can find #units and the #unit template. build() clones that
// template once per unit and uses each data-f cell as a field that show() fills. Each data-c
// button posts that command for its unit. The viewBox spans x from -110 to 110, so dots drawn at
// 20 units apart, from -100 to 100, and a needle moved at most 100 either way stay in view.
inline constexpr const char kPageHtml[] = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Navigation units</title>
<link rel="stylesheet" href="/insblock.css">
<script src="/insblock.js" defer></script>
</head>
<body>
<header>
  <h1>Navigation units <span id="block"></span></h1>
  <div id="state" class="stale">connecting…</div>
</header>
<main id="units"></main>
<footer>
  <button id="battery" type="button">Battery parallel 1–3</button>
  <span>battery parallel: <b id="battery-on">–</b></span>
  <span id="answer-battery" class="answer"></span>
  <p id="access"></p>
</footer>
<template id="unit">
  <section class="unit">
    <h2>Unit <span data-f="unit"></span></h2>
    <table>
      <tr><th>installed</th><td data-f="installed"></td></tr>
      <tr><th>powered</th><td data-f="powered"></td></tr>
      <tr><th>mode</th><td data-f="mode" class="mode"></td></tr>
      <tr><th>status</th><td data-f="status"></td></tr>
      <tr><th>DME updating</th><td data-f="dme"></td></tr>
      <tr><th>lamp test</th><td data-f="lamp"></td></tr>
      <tr><th>heading output</th><td data-f="steering"></td></tr>
      <tr><th>coupling (as last requested)</th><td data-f="coupling"></td></tr>
      <tr><th>commanded heading</th><td data-f="heading"></td></tr>
      <tr><th>leg</th><td data-f="leg"></td></tr>
      <tr><th>bearing to TO</th><td data-f="bearing"></td></tr>
      <tr><th>distance to go</th><td data-f="distance"></td></tr>
      <tr><th>time to go</th><td data-f="time"></td></tr>
      <tr><th>track-angle error</th><td data-f="tke"></td></tr>
      <tr><th>cross-track</th><td data-f="xtk"></td></tr>
    </table>
    <svg class="cdi" viewBox="-110 -40 220 80" role="img" aria-label="course deviation">
      <g class="dots"></g>
      <line class="centre" x1="0" y1="-30" x2="0" y2="30"></line>
      <g class="needle"><line x1="0" y1="-34" x2="0" y2="34"></line></g>
      <g class="track"><path d="M0,-14 L6,0 L2,0 L2,12 L-2,12 L-2,0 L-6,0 Z"></path></g>
      <text class="scale" x="-106" y="36">5 nm</text><text class="scale" x="106" y="36" text-anchor="end">5 nm</text>
    </svg>
    <div class="buttons">
      <button type="button" data-c="steering">Heading output</button>
      <button type="button" data-c="coupling">Coupling</button>
    </div>
    <div class="answer" data-f="answer"></div>
  </section>
</template>
</body>
</html>
)page";

inline constexpr const char kPageCss[] = R"page(body { font: 15px/1.35 sans-serif; margin: 0; background: #1d2126; color: #e8e8e8; }
header, footer { padding: 8px 16px; }
h1 { font-size: 20px; margin: 4px 0; }
h1 span { font-weight: normal; color: #9aa4ad; font-size: 15px; }
h2 { font-size: 17px; margin: 0 0 6px; }
#state { display: inline-block; padding: 2px 10px; border-radius: 4px; background: #2f6b3a; }
#state.stale { background: #8a2d2d; }
main { display: flex; gap: 12px; padding: 0 16px; flex-wrap: wrap; }
main.stale .unit { opacity: 0.45; }
.unit { flex: 1 1 240px; background: #272c33; border-radius: 6px; padding: 10px 12px; }
table { border-collapse: collapse; width: 100%; }
th { text-align: left; font-weight: normal; color: #9aa4ad; padding: 1px 8px 1px 0; }
td { text-align: right; font-family: monospace; font-size: 15px; }
td.mode { font-weight: bold; color: #ffd24a; }
.cdi { width: 100%; height: 64px; margin-top: 6px; background: #14171a; border-radius: 4px; }
.cdi .dots circle { fill: none; stroke: #cfd6dc; stroke-width: 1.5; }
.cdi .centre { stroke: #5f6a73; stroke-width: 1; }
.cdi .needle line { stroke: #ff4fd8; stroke-width: 4; }
.cdi .track path { fill: #7fe37f; }
.cdi .scale { fill: #7d8891; font-size: 9px; }
.cdi.off .needle, .cdi.off .track { display: none; }
.buttons { display: flex; gap: 8px; margin-top: 8px; }
button { font: inherit; padding: 6px 10px; border-radius: 4px; border: 1px solid #5f6a73; background: #39414a; color: inherit; cursor: pointer; }
button:disabled { opacity: 0.5; cursor: default; }
.answer { min-height: 1.4em; margin-top: 6px; color: #9fd3ff; }
.answer.wrong { color: #ff9b9b; }
footer { display: flex; gap: 16px; align-items: center; flex-wrap: wrap; }
footer p { flex-basis: 100%; margin: 0; color: #9aa4ad; }
)page";

// Served at /insblock.js. The token is read from the address's fragment, which the browser does
// not send in requests, so it only reaches the server in the Authorization header of a command.
// Each event replaces the whole view. show() fills sections by array index, so the snapshot's
// units must come in unit order 1 to 3. setState runs every 500 ms and marks the page stale once
// 2000 ms pass without an event, matching the two seconds after which the server ends a stream
// that gets no snapshot. drawCdi turns cross-track into a needle offset: -crossTrackDistance / 5
// nm, clamped to -1..1, times 100. For example, 2.5 nm gives -50, and 7 nm is clamped to -100. A
// 202 reply counts as ok, so "requested: …" is shown without the red class.
inline constexpr const char kPageJs[] = R"page('use strict';
// The units as the server's event stream gives them, about ten times a
// second; commands go as POSTs, with the token of the page's address
// (#token=...) when the server asks for one.
const token = new URLSearchParams(location.hash.slice(1)).get('token') || '';
const sections = [];
const fullScaleNm = 5;
let lastEvent = 0;
let live = false;

function yesNo(v) { return v ? 'yes' : 'no'; }
function fixed(v, n) { return v === null || v === undefined ? '–' : v.toFixed(n); }

function build() {
  const units = document.getElementById('units');
  const template = document.getElementById('unit');
  for (let n = 1; n <= 3; n++) {
    const section = template.content.firstElementChild.cloneNode(true);
    section.id = 'unit-' + n;
    const fields = {};
    section.querySelectorAll('[data-f]').forEach(e => { fields[e.dataset.f] = e; e.id = e.dataset.f + '-' + n; });
    fields.unit.textContent = n;
    const dots = section.querySelector('.dots');
    for (let i = -5; i <= 5; i++) {
      if (i === 0) continue;
      const c = document.createElementNS('http://www.w3.org/2000/svg', 'circle');
      c.setAttribute('cx', i * 20); c.setAttribute('cy', 0); c.setAttribute('r', 4);
      dots.appendChild(c);
    }
    section.querySelectorAll('button[data-c]').forEach(b => {
      b.id = b.dataset.c + '-button-' + n;
      b.addEventListener('click', () => command({command: b.dataset.c, unit: n}, fields.answer));
    });
    units.appendChild(section);
    sections.push({fields, svg: section.querySelector('.cdi'),
                   needle: section.querySelector('.needle'), track: section.querySelector('.track')});
  }
  document.getElementById('battery').addEventListener('click',
    () => command({command: 'battery-parallel'}, document.getElementById('answer-battery')));
}

function show(snapshot) {
  document.getElementById('block').textContent = snapshot.block;
  live = snapshot.moduleOpen;
  setState();
  if (!snapshot.units) return;
  snapshot.units.forEach((u, i) => {
    const f = sections[i].fields;
    f.installed.textContent = yesNo(u.unitInstalled);
    f.powered.textContent = yesNo(u.unitPowered);
    f.mode.textContent = u.unitMode;
    f.status.textContent = u.unitStatus;
    f.dme.textContent = yesNo(u.dmeUpdating);
    f.lamp.textContent = yesNo(u.lampTestOn);
    f.steering.textContent = u.steeringOutputEnabled ? 'on' : 'off';
    f.coupling.textContent = yesNo(u.couplingReported);
    f.heading.textContent = u.commandedHeading + '°';
    const leg = u.leg;
    if (!leg) {
      ['leg', 'bearing', 'distance', 'time', 'tke', 'xtk'].forEach(k => { f[k].textContent = 'busy'; });
    } else {
      f.leg.textContent = leg.legActive ? 'active' : 'none';
      f.bearing.textContent = fixed(leg.bearingToWaypoint, 1) + '°';
      f.distance.textContent = fixed(leg.distanceToGo, 1) + ' nm';
      f.time.textContent = fixed(leg.timeToGo, 1) + ' min';
      f.tke.textContent = fixed(leg.trackAngleError, 1) + '°';
      f.xtk.textContent = fixed(leg.crossTrackDistance, 2) + ' nm';
    }
    drawCdi(sections[i], leg);
  });
  document.getElementById('battery-on').textContent = snapshot.batteryParallelOn ? 'on' : 'off';
}

// The needle stands where the leg lies: right of centre when the aircraft is
// left of it; five dots a side is the full scale. The arrow is the track
// against the desired track.
function drawCdi(s, leg) {
  const valid = leg && leg.legActive && leg.crossTrackDistance !== null && leg.trackAngleError !== null;
  s.svg.classList.toggle('off', !valid);
  if (!valid) return;
  const x = Math.max(-1, Math.min(1, -leg.crossTrackDistance / fullScaleNm)) * 100;
  s.needle.setAttribute('transform', 'translate(' + x.toFixed(1) + ',0)');
  s.track.setAttribute('transform', 'rotate(' + leg.trackAngleError.toFixed(1) + ')');
}

function setState() {
  const state = document.getElementById('state');
  const fresh = Date.now() - lastEvent < 2000;
  const stale = !fresh || !live;
  state.textContent = !fresh ? 'stale: no update from the server' : !live ? 'stale: no module has the block open'
                                                                         : 'live';
  state.classList.toggle('stale', stale);
  document.getElementById('units').classList.toggle('stale', stale);
}

async function command(body, answer) {
  answer.classList.remove('wrong');
  answer.textContent = 'sending…';
  const headers = {'Content-Type': 'application/json'};
  if (token) headers['Authorization'] = 'Bearer ' + token;
  try {
    const response = await fetch('/api/command', {method: 'POST', headers, body: JSON.stringify(body)});
    const reply = await response.json();
    answer.textContent = reply.message || reply.error || response.statusText;
    answer.classList.toggle('wrong', !response.ok);
  } catch (e) {
    answer.textContent = 'not sent: ' + e.message;
    answer.classList.add('wrong');
  }
}

build();
document.getElementById('access').textContent = token ? 'commands with this page\'s token'
  : 'commands are taken from this machine, or with the token the server printed';
const events = new EventSource('/api/events');
events.onmessage = e => { lastEvent = Date.now(); show(JSON.parse(e.data)); };
setInterval(setState, 500);
)page";

}  // namespace blockserve
