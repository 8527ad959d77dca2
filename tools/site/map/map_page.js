// The map page of the display: a Leaflet map whose hidden fields of "Form1" are the display's
// commands, and whose messages go to the display through page_messages.js.
// Everything is loaded from this site; the track and zone tiles come from the display itself
// through its "wandorel-tile:" addresses.
(function () {
  'use strict';
  var BASE = window.WandorelBase || {};  // type -> tile URL template, set by the site
  var TYPES = ['Map', 'Satellite', 'Hybrid', 'Terrain'];
  var PLAIN = { Map: '#e6e2d6', Satellite: '#3b4a3a', Hybrid: '#50604c', Terrain: '#d9d0b4' };
  var form = document.forms.Form1;
  var state = { fields: {}, trackTiles: {}, zoneTiles: 0, zones: 0, drawing: false, editing: -1 };

  var send = window.WandorelMessages.send;
  function pad(number, width) {
    var text = String(number);
    while (text.length < width) text = ' ' + text;
    return text;
  }
  function hex(number, width) {
    var text = (number >>> 0).toString(16).toUpperCase();
    while (text.length < width) text = '0' + text;
    return text.slice(-width);
  }
  function sixmillionths(degrees) { return Math.round(degrees * 600000); }
  function escapeAll(text) {
    var bytes = unescape(encodeURIComponent(text)), out = '';
    for (var i = 0; i < bytes.length; i++) out += '%' + hex(bytes.charCodeAt(i), 2);
    return out;
  }

  // ---- the map ----
  // The display sends the browser's width less 21 and its height less 5 (X, Y; TxtX, TxtY). It
  // draws its centre marker, time-cursor frames, highlight boxes and box zoom around the pixel
  // ((browser width - 18) \ 2 + 1, browser height \ 2), 18 pixels of the browser lying beyond
  // the window's right edge. The map area is twice that pixel each way from the top-left corner,
  // so the map's centre falls on it exactly.
  var mapDiv = document.getElementById('map');
  function mapSize(x, y) {
    var w = Math.max(0, 2 * (Math.floor((x + 21 - 18) / 2) + 1)), h = Math.max(0, 2 * Math.floor((y + 5) / 2));
    return { w: w, h: h };
  }
  function placeMap(x, y) {
    var size = mapSize(x, y);
    if (x > 0) mapDiv.style.width = size.w + 'px';
    if (y > 0) mapDiv.style.height = size.h + 'px';
  }
  var query = new URLSearchParams(location.search);
  placeMap(parseFloat(query.get('X')), parseFloat(query.get('Y')));
  // Tiles appear at once: a fade is a string of frames for every tile, and the track tiles
  // change whenever data arrives.
  var map = L.map(mapDiv, { boxZoom: false, attributionControl: false, zoomSnap: 1, maxZoom: 22, minZoom: 0,
                            worldCopyJump: false, zoomControl: false, fadeAnimation: false });
  // The display's caption strip, menu button, pickers and title buttons lie over the map's top
  // left and top right corners; the zoom control sits at the right, below the title buttons.
  L.control.zoom({ position: 'topright' }).addTo(map);
  send('S1');
  map.fitBounds([[23, -125], [50, -66]]);
  send('S2');
  send('S3');

  // Base layers: the site's tiles for a type when it has them, else a plain background with a
  // graticule in the type's colour.
  var Plain = L.GridLayer.extend({
    createTile: function (coords) {
      var tile = document.createElement('canvas'), size = this.getTileSize();
      tile.width = size.x;
      tile.height = size.y;
      var g = tile.getContext('2d');
      g.fillStyle = PLAIN[this.options.type] || PLAIN.Map;
      g.fillRect(0, 0, size.x, size.y);
      var steps = [30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001];
      var step = steps[Math.min(steps.length - 1, Math.max(0, coords.z - 1))];
      var nw = map.unproject([coords.x * size.x, coords.y * size.y], coords.z);
      var se = map.unproject([(coords.x + 1) * size.x, (coords.y + 1) * size.y], coords.z);
      g.strokeStyle = 'rgba(0,0,0,0.18)';
      g.lineWidth = 1;
      for (var lon = Math.ceil(nw.lng / step) * step; lon <= se.lng; lon += step) {
        var x = map.project([0, lon], coords.z).x - coords.x * size.x;
        g.beginPath(); g.moveTo(x + 0.5, 0); g.lineTo(x + 0.5, size.y); g.stroke();
      }
      for (var lat = Math.ceil(se.lat / step) * step; lat <= nw.lat; lat += step) {
        var y = map.project([lat, 0], coords.z).y - coords.y * size.y;
        g.beginPath(); g.moveTo(0, y + 0.5); g.lineTo(size.x, y + 0.5); g.stroke();
      }
      return tile;
    }
  });
  var baseLayers = {};
  TYPES.forEach(function (type) {
    baseLayers[type] = BASE[type] ? L.tileLayer(BASE[type], { maxZoom: 22, maxNativeZoom: 19 })
                                  : new Plain({ type: type, maxZoom: 22 });
  });
  var baseType = 'Map', baseShown = true;
  baseLayers[baseType].addTo(map);

  // Track and zone tiles: each tile asks the display ("T"); the display answers with a file path
  // in TxtTT or TxtTZ, in the order of the requests. A found file's name carries its key.
  var tileCounter = 0;
  function tileUrl(path) {
    return 'wandorel-tile:' + path.split('/').map(encodeURIComponent).join('/') + '?' + (++tileCounter);
  }
  var Answered = L.GridLayer.extend({
    initialize: function (kind, options) {
      this.kind = kind;
      this.pending = [];
      L.setOptions(this, options);
      this.on('tileunload', function (e) { if (e.tile.request) e.tile.request.shown = false; });
    },
    createTile: function (coords, done) {
      var img = document.createElement('img');
      img.alt = '';
      var key = hex(coords.z, 2) + hex(coords.x, 6) + hex(coords.y, 6);
      var request = { key: key, img: img, shown: true, pending: this.pending };
      img.request = request;
      img.onload = function () { done(null, img); };
      img.onerror = function () { done(null, img); };
      send('T' + this.kind + key, request);
      return img;
    },
    answer: function (path) {
      var name = path.slice(path.lastIndexOf('/') + 1), at = 0;
      var match = /^[0-9A-F]{4}([0-9A-F]{14})\.png$/.exec(name);
      if (match)
        for (var i = 0; i < this.pending.length; i++)
          if (this.pending[i].key === match[1]) { at = i; break; }
      var request = this.pending.splice(at, 1)[0];
      if (!request) return;
      // A tile asked again keeps its image when the answer is the file it already shows.
      if (request.shown && request.img.path !== path) {
        request.img.path = path;
        request.img.src = tileUrl(path);
      }
      if (this.kind === 'T' && match) state.trackTiles[match[1]] = true;
      if (this.kind === 'Z') state.zoneTiles++;
    },
    // New tracks: every tile of the view (or only those of `only`, key -> true) asks again where
    // it stands, so only the tiles whose file changed load an image.
    renew: function (only) {
      if (!this._map) return;
      for (var id in this._tiles) {
        var tile = this._tiles[id];
        if (!tile.current) {
          this._removeTile(id);
          continue;
        }
        // Every tile here was made by createTile, so it carries its request and key.
        var img = tile.el, old = img.request;
        if (only && !only[old.key]) continue;
        old.shown = false;  // an answer still on its way may name a file already gone
        img.request = { key: old.key, img: img, shown: true, pending: this.pending };
        send('T' + this.kind + old.key, img.request);
      }
    }
  });
  var trackTiles = new Answered('T', { zIndex: 5, maxZoom: 22 });
  var zoneTiles = new Answered('Z', { zIndex: 4, maxZoom: 22 });
  send('S4');

  // ---- zones: polygons of TxtZL, drawing and editing ----
  var zoneLayer = L.layerGroup();
  var zoneShapes = [];
  function parseZone(text) {
    var flag = text.charAt(0), points = [], i = 1;
    while (text.charAt(i) === 'T' && i + 23 <= text.length) {
      points.push([parseFloat(text.substr(i + 1, 11)), parseFloat(text.substr(i + 12, 11))]);
      i += 23;
    }
    return { alert: flag === 'T', points: points };
  }
  // How a zone looks by its alert flag: the one table of these colours. The flag stays on the
  // shape (zoneAlert), so no colour is ever read back as a flag.
  var ZONE_LOOK = {
    alert: { color: '#c00000', weight: 2, fillColor: '#ff4040', fillOpacity: 0.15 },
    nonAlert: { color: '#007000', weight: 2, fillColor: '#40c040', fillOpacity: 0.15 }
  };
  function zonePolygon(points, alert) {
    var shape = L.polygon(points, ZONE_LOOK[alert ? 'alert' : 'nonAlert']);
    shape.zoneAlert = alert;
    return shape;
  }
  zoneLayer.addTo(map);
  zoneTiles.addTo(map);
  send('S5');
  send('S6');
  trackTiles.addTo(map);
  send('S7');

  var edit = null;  // { shape, markers, latlngs }
  function vertexIcon() {
    return L.divIcon({ className: '', iconSize: [10, 10],
                       html: '<div style="width:8px;height:8px;background:#fff;border:1px solid #000"></div>' });
  }
  function startEdit(latlngs, alert) {
    stopEdit();
    var shape = zonePolygon(latlngs, alert).addTo(map);
    edit = { shape: shape, markers: [], latlngs: latlngs };
    latlngs.forEach(function (p, i) { addVertexMarker(i); });
    state.drawing = true;
  }
  function addVertexMarker(index) {
    var marker = L.marker(edit.latlngs[index], { draggable: true, icon: vertexIcon() }).addTo(map);
    marker.on('drag', function () {
      var i = edit.markers.indexOf(marker);
      edit.latlngs[i] = marker.getLatLng();
      edit.shape.setLatLngs(edit.latlngs);
    });
    marker.on('dragend', function () { dropOnNeighbour(marker); });
    edit.markers.splice(index, 0, marker);
  }
  // A vertex dragged onto one of its two neighbours goes, while the shape keeps three.
  function dropOnNeighbour(marker) {
    var n = edit.markers.length, i = edit.markers.indexOf(marker);
    if (n < 4) return;
    var here = map.latLngToContainerPoint(marker.getLatLng());
    [(i + n - 1) % n, (i + 1) % n].some(function (j) {
      if (map.latLngToContainerPoint(edit.markers[j].getLatLng()).distanceTo(here) > 6) return false;
      map.removeLayer(marker);
      edit.markers.splice(i, 1);
      edit.latlngs.splice(i, 1);
      edit.shape.setLatLngs(edit.latlngs);
      return true;
    });
  }
  function stopEdit() {
    if (!edit) return;
    edit.markers.forEach(function (m) { map.removeLayer(m); });
    map.removeLayer(edit.shape);
    edit = null;
    state.drawing = false;
    state.editing = -1;
  }
  function shapeText() {
    return edit.latlngs.map(function (p) {
      var q = L.latLng(p);
      return q.lat.toFixed(6) + '~' + q.lng.toFixed(6) + '~';
    }).join('');
  }

  // ---- the page's own events ----
  var lastMove = null, moveScheduled = false;
  map.on('contextmenu', function (e) {
    send('F' + pad(sixmillionths(e.latlng.lat), 10) + pad(sixmillionths(e.latlng.lng), 10));
    state.lastRightClick = e.latlng;
  });
  send('S8');
  map.on('mousemove', function (e) {
    lastMove = e;
    if (moveScheduled) return;
    moveScheduled = true;
    requestAnimationFrame(function () {  // one "m" an animation frame
      moveScheduled = false;
      var p = lastMove.containerPoint, ll = lastMove.latlng;
      send('m' + pad(Math.round(p.x), 5) + pad(Math.round(p.y), 5) + pad(sixmillionths(ll.lat), 10) +
           pad(sixmillionths(ll.lng), 10) + pad(map.getZoom(), 3));
    });
  });
  send('S9');
  map.on('click', function (e) {
    if (edit && state.drawing && edit.newShape) {
      edit.latlngs.push(e.latlng);
      edit.shape.setLatLngs(edit.latlngs);
      addVertexMarker(edit.latlngs.length - 1);
      if (edit.latlngs.length === 3) send('z3');
      return;
    }
    send('c' + pad(Math.round(e.containerPoint.x), 5) + pad(Math.round(e.containerPoint.y), 5) +
         pad(e.latlng.lat.toFixed(6), 12) + pad(e.latlng.lng.toFixed(6), 12));
  });
  send('S10');
  send('S11');
  send('S12');
  send('S13');
  send('S14');
  send('S15');
  map.on('zoomend', function () { send('Z' + map.getZoom()); });
  map.on('moveend', function () {
    var c = map.getCenter();
    send('M' + c.lat.toFixed(6) + ',' + c.lng.toFixed(6));
  });
  send('S16');
  send('S17');

  // ---- the display's commands ----
  function centreOf(text, at) {
    return L.latLng(parseFloat(text.substr(at, 11)), parseFloat(text.substr(at + 11, 11)));
  }
  function setSize() {
    placeMap(parseFloat(form.elements.TxtX.value), parseFloat(form.elements.TxtY.value));
    map.invalidateSize();
  }
  function toggle(layer, on) {
    if (on && !map.hasLayer(layer)) layer.addTo(map);
    if (!on && map.hasLayer(layer)) map.removeLayer(layer);
  }
  var handlers = {
    TxtX: setSize,
    TxtY: setSize,
    TxtP: function (v) { if (v.length >= 22) map.panTo(centreOf(v, 0)); },
    TxtF: function (v) { if (v.length >= 24) map.setView(centreOf(v, 2), parseInt(v.substr(0, 2), 10)); },
    TxtL: function (v) { if (v.length >= 24) map.setView(centreOf(v, 2), parseInt(v.substr(0, 2), 10)); },
    // TxtRC, written just before TxtR: the render's generation, then "*" when every tile may
    // have changed, else the keys of the tiles whose pictures changed.
    TxtRC: function (v) { state.renderChanges = v; },
    TxtR: function (v) {
      var changes = state.renderChanges || '';
      state.renderChanges = '';
      if (changes.length < 4 || changes.slice(0, 4) !== v || changes.charAt(4) === '*') return trackTiles.renew();
      var only = {};
      for (var i = 4; i + 14 <= changes.length; i += 14) only[changes.substr(i, 14)] = true;
      trackTiles.renew(only);
    },
    TxtTT: function (v) { trackTiles.answer(v); },
    TxtTZ: function (v) { zoneTiles.answer(v); },
    TxtG: function () {
      var p = state.lastRightClick || map.getCenter();
      send('G' + escapeAll(p.lat.toFixed(6) + ', ' + p.lng.toFixed(6) + ', '));
    },
    TxtSV: function (v) { document.getElementById('panel').classList.toggle('shown', v === 'True'); },
    txtPn: function (v) { document.getElementById('panel').classList.toggle('shown', v === 'True'); },
    TxtM: function (v) { baseShown = v === 'T'; toggle(baseLayers[baseType], baseShown); },
    TxtT: function (v) { toggle(trackTiles, v === 'T'); },
    TxtZ: function (v) { toggle(zoneLayer, v === 'T'); toggle(zoneTiles, v === 'T'); },
    TxtMT: function (v) {
      if (!baseLayers[v] || v === baseType) return;
      if (map.hasLayer(baseLayers[baseType])) map.removeLayer(baseLayers[baseType]);
      baseType = v;
      if (baseShown) baseLayers[baseType].addTo(map);
    },
    TxtZN: function () {
      startEdit([], true);
      edit.newShape = true;
    },
    TxtZE: function (v) {
      var n = parseInt(v, 10), zone = zoneShapes[n];
      if (!zone) return;
      startEdit(zone.getLatLngs()[0].slice(), zone.zoneAlert);
      state.editing = n;
    },
    TxtZF: function () {
      if (!edit) return;
      var text = shapeText();
      stopEdit();
      send('zF' + text);
    },
    TxtZC: function () {
      stopEdit();
      send('zC');
    },
    TxtZL: function (v) {
      if (v === '*') {
        zoneLayer.clearLayers();
        zoneShapes = [];
        state.zones = 0;
        return;
      }
      var zone = parseZone(v);
      var shape = zonePolygon(zone.points, zone.alert);
      zoneLayer.addLayer(shape);
      zoneShapes.push(shape);
      state.zones = zoneShapes.length;
    }
  };
  Object.keys(handlers).forEach(function (name) {
    form.elements[name].addEventListener('change', function () {
      var value = form.elements[name].value;
      state.fields[name] = value;
      handlers[name](value);
    });
  });

  // A read-only view of the page for tests.
  window.wandorelState = function () {
    var c = map.getCenter();
    return JSON.parse(JSON.stringify({
      sent: window.WandorelMessages.sent, fields: state.fields, trackTiles: Object.keys(state.trackTiles),
      trackImages: Array.prototype.filter.call(document.querySelectorAll('img'), function (img) {
        return img.src.indexOf('wandorel-tile:') === 0 && img.naturalWidth === 256;
      }).map(function (img) { return img.src; }),
      trackSources: Array.prototype.map.call(trackTiles.getContainer() ? trackTiles.getContainer().querySelectorAll('img') : [],
                                             function (img) { return img.getAttribute('src') || ''; }),
      zoneTiles: state.zoneTiles, zones: state.zones, drawing: state.drawing, editing: state.editing,
      editAlert: edit ? edit.shape.zoneAlert : null,
      zoom: map.getZoom(), center: [c.lat, c.lng], base: baseType, baseShown: baseShown,
      width: mapDiv.clientWidth, height: mapDiv.clientHeight,
      centrePixel: [mapDiv.offsetLeft + map.getSize().x / 2, mapDiv.offsetTop + map.getSize().y / 2]
    }));
  };
  // The page pixel of a position, for tests.
  window.wandorelPixelOf = function (lat, lng) {
    var p = map.latLngToContainerPoint([lat, lng]);
    return [mapDiv.offsetLeft + p.x, mapDiv.offsetTop + p.y];
  };

  send('Z' + map.getZoom());
  var c0 = map.getCenter();
  send('M' + c0.lat.toFixed(6) + ',' + c0.lng.toFixed(6));
  send('S99');
})();
