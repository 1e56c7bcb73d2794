// Page glue of the browser build: mounts the saved-game folder on IndexedDB,
// keeps IndexedDB in step with it, reports page hide/show to the game and
// exposes a few read-only hooks for the end-to-end check.
Module['fieldlineDataDir'] = '/fieldline';
Module['fieldlineSyncs'] = 0;        // completed writes to IndexedDB
Module['fieldlineSyncError'] = null;

(function () {
  var syncing = false;
  var again = false;

  // Copies the in-memory folder to IndexedDB; a request during a copy runs
  // once more after it, so the last save always lands.
  Module['fieldlineSync'] = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        Module['fieldlineSyncError'] = String(err);
        console.error('fieldline: saving to IndexedDB failed', err);
      } else {
        Module['fieldlineSyncs']++;
      }
      if (again) { again = false; Module['fieldlineSync'](); }
    });
  };

  // Called by main(): mounts the folder, loads it from IndexedDB, then starts the game.
  Module['fieldlineMountAndStart'] = function () {
    var dir = Module['fieldlineDataDir'];
    try { FS.mkdir(dir); } catch (e) { /* already there */ }
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(true, function (err) {
      if (err) console.error('fieldline: reading the saved game from IndexedDB failed', err);
      Module['_fieldline_start']();
      Module['fieldlineStarted'] = true;
      if (Module['onFieldlineStarted']) Module['onFieldlineStarted']();
    });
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
      if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx) AL.currentCtx.audioCtx.resume();
    } catch (e) { /* no sound: the game plays silently */ }
  };
  ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });
  Module['fieldlineAudioState'] = function () {
    return (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx) ? AL.currentCtx.audioCtx.state : 'none';
  };

  // Read-only hooks: the game's state as a JSON string, and where a named
  // target ("site 0 unlock") is on the page in CSS pixels.
  Module['fieldlineState'] = function () {
    return UTF8ToString(Module['ccall']('fieldline_state_json', 'number', [], []));
  };
  Module['fieldlineTargetPoint'] = function (name) {
    return JSON.parse(UTF8ToString(Module['ccall']('fieldline_target_point', 'number', ['string'], [name])));
  };
})();
