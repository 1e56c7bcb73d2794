// Page glue of the browser build: puts the stored files back into the game's
// data folder before it starts, reports page hide/show to the game and
// exposes a few read-only hooks for the end-to-end check.
//
// The files live in localStorage, one key per file ("fieldline:save.json"),
// written by the game as it writes each file: synchronous, so a save is kept
// the moment it returns, whatever happens to the tab next. Saves of earlier
// versions of the page lived in IndexedDB; when localStorage holds nothing
// yet they are read from there once.
Module['fieldlineDataDir'] = '/fieldline';
Module['fieldlineKeyPrefix'] = 'fieldline:';

(function () {
  var prefix = Module['fieldlineKeyPrefix'];

  function bytesOf(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 255;
    return bytes;
  }

  // The stored files, by name; null when localStorage cannot be read.
  function storedFiles() {
    try {
      var files = {};
      for (var i = 0; i < localStorage.length; i++) {
        var key = localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) files[key.slice(prefix.length)] = localStorage.getItem(key);
      }
      return files;
    } catch (e) {
      console.warn('fieldline: the page storage cannot be read; progress will not be kept', e);
      return null;
    }
  }

  function start() {
    Module['_fieldline_start']();
    Module['fieldlineStarted'] = true;
    if (Module['onFieldlineStarted']) Module['onFieldlineStarted']();
  }

  // Copies what an earlier version left in IndexedDB into the data folder
  // and localStorage, then starts. Only when localStorage has no files.
  function migrateThenStart(dir) {
    if (typeof IDBFS === 'undefined' || typeof indexedDB === 'undefined') { start(); return; }
    var old = '/fieldline-idb';
    try {
      FS.mkdir(old);
      FS.mount(IDBFS, {}, old);
    } catch (e) { start(); return; }
    FS.syncfs(true, function (err) {
      if (!err) {
        FS.readdir(old).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = old + '/' + name;
          if (!FS.isFile(FS.stat(path).mode)) return;
          var data = FS.readFile(path);
          FS.writeFile(dir + '/' + name, data);
          try {
            var parts = [];
            for (var i = 0; i < data.length; i += 8192) parts.push(String.fromCharCode.apply(null, data.subarray(i, i + 8192)));
            localStorage.setItem(prefix + name, parts.join(''));
          } catch (e) { /* kept in the folder for this run; the next save tries again */ }
        });
      }
      start();
    });
  }

  // Called by main(): fills the data folder, then starts the game.
  Module['fieldlineLoadAndStart'] = function () {
    var dir = Module['fieldlineDataDir'];
    try { FS.mkdir(dir); } catch (e) { /* already there */ }
    var files = storedFiles();
    var names = files ? Object.keys(files) : [];
    if (files && names.length === 0) { migrateThenStart(dir); return; }
    names.forEach(function (name) {
      if (name.indexOf('/') >= 0 || name === '.' || name === '..') return;
      FS.writeFile(dir + '/' + name, bytesOf(files[name]));
    });
    start();
  };

  // Leaving the page saves; a page restored from the back-forward cache resumes.
  var hide = function () { if (Module['fieldlineStarted']) Module['_fieldline_page_hidden'](); };
  var show = function () { if (Module['fieldlineStarted']) Module['_fieldline_page_shown'](); };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hide(); else show();
  });
  window.addEventListener('pagehide', hide);
  window.addEventListener('beforeunload', hide);
  window.addEventListener('pageshow', function (e) { if (e.persisted && document.visibilityState !== 'hidden') show(); });

  // Browsers start page audio only after a gesture: the first touch or click
  // resumes the sound's audio context.
  var wake = function () {
    try {
      if (Module['fieldlineAudioContext']) Module['fieldlineAudioContext'].resume();
    } catch (e) { /* no sound: the game plays silently */ }
  };
  ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });
  Module['fieldlineAudioState'] = function () {
    return Module['fieldlineAudioContext'] ? Module['fieldlineAudioContext'].state : 'none';
  };

  // Read-only hooks: the game's state as a JSON string, the frame times, and
  // where a named target ("site 0 unlock") is on the page in CSS pixels.
  Module['fieldlineState'] = function () {
    return UTF8ToString(Module['ccall']('fieldline_state_json', 'number', [], []));
  };
  // The main thread's time (ms) in each of the last frames, oldest first, at
  // most `max` of them; and how many frames were timed in all.
  Module['fieldlineFrameTimes'] = function (max) {
    var at = Module['_fieldline_frame_times']() >> 3;
    var count = HEAPF64[at], size = 2048;
    var n = Math.min(count, size, max || size), out = [];
    for (var i = count - n; i < count; i++) out.push(HEAPF64[at + 1 + (i % size)]);
    return { count: count, ms: out };
  };
  Module['fieldlineTargetPoint'] = function (name) {
    return JSON.parse(UTF8ToString(Module['ccall']('fieldline_target_point', 'number', ['string'], [name])));
  };
})();
