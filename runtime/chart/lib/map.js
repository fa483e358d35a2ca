// The map pages' shared script. The program drives a page only through the calls below, with data as
// JSON literals; the page keeps every value it is given and shows it as text. The calls exist as soon
// as this script has run, take any order, keep their state until the map exists and never throw.
(function () {
    'use strict';

    var TRACK_CHUNK = 64; // points per polyline piece: adding a point re-projects one piece only
    // A playing recording sends its cars many times a second, in batches 20 ms apart. A call changes the
    // page's state at once; what it changes on the map is drawn with the others at most ten times a
    // second, so that the browser renders a frame per tenth of a second, not one per batch.
    var DRAW_INTERVAL_MS = 100;
    var INFO_MARGIN_PX = 8; // room between an open info box and the map's edge
    var CAPTIONS = {
        zh_cn: { title: '\u8f66\u8f86\u4f4d\u7f6e', time: '\u65f6\u95f4', speed: '\u901f\u5ea6', events: '\u4e8b\u4ef6' },
        zh_tw: { title: '\u8eca\u8f1b\u4f4d\u7f6e', time: '\u6642\u9593', speed: '\u901f\u5ea6', events: '\u4e8b\u4ef6' },
        en: { title: 'Vehicle position', time: 'Time', speed: 'Speed', events: 'Events' }
    };

    var state = {
        cars: {},        // name -> car
        order: [],       // car names in the order they appeared
        convertFlag: null,
        key: null,
        showGeo: null,
        language: document.documentElement.getAttribute('data-language') || 'en',
        tiles: readTileTemplate()
    };
    var map = null;
    var drawTimer = null;
    var carsToDraw = [];

    function text(value) { return value === undefined || value === null ? '' : String(value); }
    function number(value) { var n = Number(value); return isFinite(n) ? n : NaN; }

    function readTileTemplate() {
        try {
            var raw = new URLSearchParams(window.location.search).get('tiles');
            if (!raw) return '';
            var template = JSON.parse(raw);
            if (typeof template !== 'string') return '';
            return /^(https?|file):\/\//i.test(template) ? template : '';
        } catch (e) {
            return '';
        }
    }

    function car(name) {
        name = text(name);
        if (!Object.prototype.hasOwnProperty.call(state.cars, name)) {
            state.cars[name] = {
                name: name, lat: null, lon: null, heading: 0, time: '', speed: '', events: '',
                infoOpen: false, track: [], marker: null, pieces: [], piece: null,
                undrawn: [], // track points not drawn yet
                toDraw: false
            };
            state.order.push(name);
        }
        return state.cars[name];
    }

    function captions() { return CAPTIONS[state.language] || CAPTIONS.en; }

    // Lines of a program text as text nodes, a line break per line feed (and per "<br />" the program
    // writes between event names).
    function appendLines(parent, value) {
        var lines = text(value).split(/\r?\n|<br \/>/);
        for (var i = 0; i < lines.length; i++) {
            if (i > 0) parent.appendChild(document.createElement('br'));
            parent.appendChild(document.createTextNode(lines[i]));
        }
    }

    function infoContent(c) {
        var box = document.createElement('div');
        box.className = 'zv-info';
        var title = document.createElement('b');
        title.textContent = c.name;
        box.appendChild(title);
        var rows = [[captions().time, c.time], [captions().speed, c.speed], [captions().events, c.events]];
        for (var i = 0; i < rows.length; i++) {
            box.appendChild(document.createElement('br'));
            var label = document.createElement('b');
            label.textContent = rows[i][0];
            box.appendChild(label);
            appendLines(box, rows[i][1]);
        }
        return box;
    }

    function carIcon(c) {
        var box = document.createElement('div');
        box.className = 'zv-car';
        var arrow = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
        arrow.setAttribute('class', 'zv-car-arrow');
        arrow.setAttribute('viewBox', '0 0 28 28');
        var shape = document.createElementNS('http://www.w3.org/2000/svg', 'path');
        shape.setAttribute('d', 'M14 2 L24 25 L14 19 L4 25 Z');
        shape.setAttribute('fill', '#d7262b');
        shape.setAttribute('stroke', '#ffffff');
        shape.setAttribute('stroke-width', '2');
        arrow.appendChild(shape);
        box.appendChild(arrow);
        var label = document.createElement('span');
        label.className = 'zv-car-name';
        label.textContent = c.name;
        box.appendChild(label);
        c.arrow = arrow;
        return L.divIcon({ html: box, className: '', iconSize: [28, 28], iconAnchor: [14, 14], popupAnchor: [0, -14] });
    }

    // The info box is rebuilt only when what it shows has changed, and only while it is open.
    function refreshInfo(c) {
        var shown = c.time + '\n' + c.speed + '\n' + c.events + '\n' + state.language;
        if (!c.marker.isPopupOpen() || c.infoShown === shown) return;
        c.infoShown = shown;
        c.marker.setPopupContent(infoContent(c));
    }

    // An open info box that reaches past an edge of the map moves the map until the box is inside it, as an
    // opened box does on any map; a box wider than the map keeps its left edge in view.
    function keepInfoInView(c) {
        if (!c.marker.isPopupOpen()) return;
        var box = c.marker.getPopup().getElement().getBoundingClientRect();
        var edge = map.getContainer().getBoundingClientRect();
        var dx = Math.max(0, box.right - (edge.right - INFO_MARGIN_PX));
        dx = Math.min(dx, box.left - (edge.left + INFO_MARGIN_PX));
        var dy = Math.max(0, box.bottom - (edge.bottom - INFO_MARGIN_PX));
        dy = Math.min(dy, box.top - (edge.top + INFO_MARGIN_PX));
        if (dx !== 0 || dy !== 0) map.panBy([dx, dy], { animate: false });
    }

    function drawCar(c) {
        if (!map || c.lat === null) return;
        var at = [c.lat, c.lon];
        if (!c.marker) {
            c.marker = L.marker(at, { icon: carIcon(c), keyboard: false }).addTo(map);
            c.marker.bindPopup('', { autoPan: false, autoClose: false, closeOnClick: false });
            if (!map._zvCentred) {
                map.setView(at, Math.max(map.getZoom(), 16));
                map._zvCentred = true;
            }
        } else {
            c.marker.setLatLng(at);
        }
        var turn = 'rotate(' + (number(c.heading) || 0) + 'deg)';
        if (c.arrow.style.transform !== turn) c.arrow.style.transform = turn;
        if (c.infoOpen && !c.marker.isPopupOpen()) c.marker.openPopup();
        refreshInfo(c);
        if (!map.getBounds().contains(at)) map.panTo(at, { animate: false });
        keepInfoInView(c);
    }

    function drawTrackPoint(c, at) {
        if (!map) return;
        if (!c.piece || c.piece.getLatLngs().length >= TRACK_CHUNK) {
            var start = c.piece ? [c.piece.getLatLngs()[c.piece.getLatLngs().length - 1]] : [];
            c.piece = L.polyline(start, { color: '#1f5fd1', weight: 3, opacity: 0.85, interactive: false }).addTo(map);
            c.pieces.push(c.piece);
        }
        c.piece.addLatLng(at);
    }

    function removeTrack(c) {
        for (var i = 0; i < c.pieces.length; i++) c.pieces[i].remove();
        c.pieces = [];
        c.piece = null;
        c.track = [];
        c.undrawn = [];
    }

    function drawWaitingCars() {
        drawTimer = null;
        var cars = carsToDraw;
        carsToDraw = [];
        for (var i = 0; i < cars.length; i++) {
            var c = cars[i];
            c.toDraw = false;
            var points = c.undrawn;
            c.undrawn = [];
            // Before the map exists its start draws every car and track from the state.
            if (!map) continue;
            for (var j = 0; j < points.length; j++) drawTrackPoint(c, points[j]);
            drawCar(c);
        }
    }

    function drawSoon(c) {
        if (!c.toDraw) {
            c.toDraw = true;
            carsToDraw.push(c);
        }
        if (drawTimer === null) drawTimer = setTimeout(guarded(drawWaitingCars), DRAW_INTERVAL_MS);
    }

    function relabel() {
        var caption = document.getElementById('zv-caption');
        if (caption) caption.textContent = captions().title;
        document.documentElement.lang = state.language;
        for (var i = 0; i < state.order.length; i++) {
            var c = state.cars[state.order[i]];
            if (c.marker) refreshInfo(c);
        }
    }

    function guarded(call) {
        return function () {
            try {
                call.apply(null, arguments);
            } catch (e) {
                // A call must never stop the batch it came in.
            }
        };
    }

    window.MoveCar = guarded(function (name, lat, lon, heading, time, speed, zero, events) {
        var la = number(lat), lo = number(lon);
        if (isNaN(la) || isNaN(lo)) return;
        var c = car(name);
        c.lat = la;
        c.lon = lo;
        c.heading = number(heading) || 0;
        c.time = text(time);
        c.speed = text(speed);
        c.events = text(events);
        drawSoon(c);
    });

    window.ShowCarInfo = guarded(function (name) {
        var c = car(name);
        c.infoOpen = true;
        drawSoon(c);
    });

    window.HistoryPath = guarded(function (name, lat, lon) {
        var la = number(lat), lo = number(lon);
        if (isNaN(la) || isNaN(lo)) return;
        var c = car(name);
        c.track.push([la, lo]);
        c.undrawn.push([la, lo]);
        drawSoon(c);
    });

    window.clearHistorylines = guarded(function () {
        for (var i = 0; i < state.order.length; i++) removeTrack(state.cars[state.order[i]]);
    });

    window.SetConvertCoorFlag = guarded(function (flag) { state.convertFlag = number(flag); });

    window.SetUserKey = guarded(function (key, showGeo) {
        state.key = text(key);
        state.showGeo = number(showGeo);
    });

    window.setMapLanguage = guarded(function (code) {
        code = text(code);
        state.language = CAPTIONS[code] ? code : 'en';
        relabel();
    });

    window.mapState = function () {
        var cars = {};
        for (var i = 0; i < state.order.length; i++) {
            var c = state.cars[state.order[i]];
            cars[c.name] = {
                lat: c.lat, lon: c.lon, heading: c.heading, time: c.time, speed: c.speed, events: c.events,
                infoOpen: c.infoOpen, marker: !!c.marker, track: c.track.slice(),
                drawnPoints: c.pieces.reduce(function (n, p) { return n + p.getLatLngs().length; }, 0) -
                    Math.max(0, c.pieces.length - 1)
            };
        }
        return JSON.stringify({
            ready: !!map, cars: cars, convertFlag: state.convertFlag, key: state.key, showGeo: state.showGeo,
            language: state.language, tiles: state.tiles
        });
    };

    // Without a tile service the map is a plain plane with a grid of meridians and parallels (the edges
    // of the map's tiles).
    var GridLayer = L.GridLayer.extend({
        createTile: function () {
            var tile = document.createElement('canvas');
            var size = this.getTileSize();
            tile.width = size.x;
            tile.height = size.y;
            var g = tile.getContext('2d');
            g.fillStyle = '#eef1ea';
            g.fillRect(0, 0, size.x, size.y);
            g.strokeStyle = '#c9d0c2';
            g.lineWidth = 1;
            g.strokeRect(0.5, 0.5, size.x, size.y);
            return tile;
        }
    });

    function start() {
        var holder = document.getElementById('map');
        if (!holder || map || typeof L === 'undefined') return;
        map = L.map(holder, {
            zoomControl: true, attributionControl: false, fadeAnimation: false, zoomAnimation: false, preferCanvas: true
        });
        map.setView([30, 110], 4);
        if (state.tiles) {
            L.tileLayer(state.tiles, { maxZoom: 19, crossOrigin: false }).addTo(map);
        } else {
            new GridLayer({ maxZoom: 19 }).addTo(map);
        }
        var caption = document.createElement('div');
        caption.id = 'zv-caption';
        caption.className = 'zv-caption';
        document.body.appendChild(caption);
        relabel();
        for (var i = 0; i < state.order.length; i++) {
            var c = state.cars[state.order[i]];
            drawCar(c);
            for (var j = 0; j < c.track.length; j++) drawTrackPoint(c, c.track[j]);
            c.undrawn = [];
        }
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', guarded(start));
    } else {
        guarded(start)();
    }
})();
