// Messages of a page to the display: navigations to <site>/dummy/<letter><arguments>. The
// engine keeps only the last of several navigations of one frame, so every message leaves
// through its own short-lived hidden frame, one after the other, in order. A message for a tile
// that is no longer shown when its turn comes is dropped.
window.WandorelMessages = (function () {
  'use strict';
  var PREFIX = location.protocol + '//' + location.host + '/dummy/';
  var queue = [], busy = false, sent = [];
  function pump() {
    if (busy) return;
    var entry;
    while ((entry = queue.shift()) && entry.tile && !entry.tile.shown) {}
    if (!entry) return;
    if (entry.tile) entry.tile.pending.push(entry.tile);
    sent.push(entry.text);
    // Kept for the state report only: a page shown for days keeps the newest thousand.
    if (sent.length > 2000) sent.splice(0, sent.length - 1000);
    busy = true;
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = PREFIX + entry.text;
    document.body.appendChild(frame);
    setTimeout(function () { busy = false; pump(); }, 2);
    setTimeout(function () { frame.remove(); }, 1000);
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
