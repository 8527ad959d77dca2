// Messages of a page to the display: navigations to <site>/dummy/<letter><arguments>. The
// engine keeps only the last of several navigations of one frame, and it keeps memory for every
// frame a page ever made. So messages leave one after the other, in order, through a bounded
// pool of hidden frames: a frame carries the next message only once its last one has long
// reached the display (REUSE_MS, the time a frame of one message used to live). A message for a
// tile that is no longer shown when its turn comes is dropped.
window.WandorelMessages = (function () {
  'use strict';
  var PREFIX = location.protocol + '//' + location.host + '/dummy/';
  var POOL = 100, REUSE_MS = 1000, GAP_MS = 2;
  var queue = [], busy = false, sent = [], idle = [], frames = [];
  function freeFrame() {
    if (idle.length) return idle.shift();
    if (frames.length >= POOL) return null;
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    document.body.appendChild(frame);
    frames.push(frame);
    return frame;
  }
  function pump() {
    if (busy || !queue.length || (!idle.length && frames.length >= POOL)) return;
    var entry;
    while ((entry = queue.shift()) && entry.tile && !entry.tile.shown) {}
    if (!entry) return;
    if (entry.tile) entry.tile.pending.push(entry.tile);
    sent.push(entry.text);
    // Kept for the state report only: a page shown for days keeps the newest thousand.
    if (sent.length > 2000) sent.splice(0, sent.length - 1000);
    busy = true;
    var frame = freeFrame();
    frame.src = PREFIX + entry.text;
    setTimeout(function () { busy = false; pump(); }, GAP_MS);
    setTimeout(function () { idle.push(frame); pump(); }, REUSE_MS);
  }
  return {
    // tile: { shown, pending } of a tile request, or nothing.
    send: function (text, tile) {
      queue.push({ text: text, tile: tile || null });
      pump();
    },
    sent: sent
  };
})();
