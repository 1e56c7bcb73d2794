// Page glue of the browser build: keeps one tab per farm, puts the stored
// files back into the game's data folder before it starts, reports page
// hide/show to the game and exposes a few read-only hooks for the end-to-end
// check.
//
// The files live in localStorage, one key per file ("fieldline:save.json"),
// written by the game as it writes each file: synchronous, so a save is kept
// the moment it returns, whatever happens to the tab next. Saves of earlier
// versions of the page lived in IndexedDB; when localStorage holds nothing
// yet they are read from there once.
//
// One tab plays a farm at a time: the tab that holds the page's Web Lock
// "fieldline-farm" (or, where the browser has no Web Locks, the tab that
// opened last) owns it and writes its name under "fieldline-tab". A tab that
// cannot get the lock asks on the BroadcastChannel "fieldline" whether a tab
// plays the farm; a playing tab answers at once. With an answer the asking
// tab gives up its wait and says "Fieldline is open in another tab", and
// neither plays nor saves until the player takes the farm over there: the
// first tab then saves, stops and reloads (and waits in its turn). With no
// answer the lock's holder is a page on its way out (a reload whose old page
// lets go late): the tab waits on and starts as soon as the lock is free. A
// tab that sees another one take the name, or write the farm's files, stops
// at once without writing over them.
//
// Sections:
//   the stored files
//   one tab per farm
//   the files into the data folder, then the game
//   leaving the page and coming back; the sound
//   read-only hooks
Module['fieldlineDataDir'] = '/fieldline';
Module['fieldlineKeyPrefix'] = 'fieldline:';
Module['fieldlineTabKey'] = 'fieldline-tab';
Module['fieldlineTabId'] = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);

(function () {
  // ---- the stored files ----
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

  // ---- one tab per farm ----
  var tabKey = Module['fieldlineTabKey'];
  var tabId = Module['fieldlineTabId'];
  var lockName = 'fieldline-farm';
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('fieldline') : null;
  var releaseLock = null;
  Module['fieldlineTab'] = 'waiting';  // 'waiting', 'blocked', 'playing' or 'stopped'
  // Questions "who plays the farm?" this tab asked while it waited for the lock.
  var asked = 0;
  var asking = null;     // the wait for the lock while this tab asks: { wait, timer }
  var leaving = false;   // the page is being put away: it answers no more
  var askEveryMs = 500;
  // After this many questions with neither an answer nor the lock (a holder
  // that never answers, a frozen tab), the cover offers "Play here" while the
  // wait goes on.
  var askBeforeCover = 20;

  function ownerName() {
    try { return localStorage.getItem(tabKey); } catch (e) { return null; }
  }
  function claim() {
    try { localStorage.setItem(tabKey, tabId); } catch (e) { /* no storage: nothing to keep apart */ }
  }
  // The game's writes go through only while this tab owns the farm.
  Module['fieldlineOwnsFarm'] = function () {
    if (Module['fieldlineTab'] !== 'playing') return false;
    var owner = ownerName();
    return owner === null || owner === tabId;
  };

  var messages = {
    blocked: ['Fieldline is open in another tab',
              'Play here to take the farm over; the other tab stops and keeps what it saved.'],
    stopped: ['Fieldline is open in another tab', 'This tab has stopped; it starts again when the farm is free.'],
  };
  function cover(kind) {
    var box = document.getElementById('fieldline-tab-cover');
    if (!box) {
      box = document.createElement('div');
      box.id = 'fieldline-tab-cover';
      box.setAttribute('role', 'dialog');
      box.style.cssText = 'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;' +
        'justify-content:center;gap:14px;padding:24px;background:rgba(40,30,20,0.86);color:#fff;' +
        'font:600 20px/1.4 sans-serif;text-align:center;z-index:10;touch-action:manipulation';
      document.body.appendChild(box);
    }
    box.textContent = '';
    var title = document.createElement('div');
    title.id = 'fieldline-tab-message';
    title.textContent = messages[kind][0];
    var hint = document.createElement('div');
    hint.style.cssText = 'font-weight:400;font-size:16px;max-width:22em';
    hint.textContent = messages[kind][1];
    box.appendChild(title);
    box.appendChild(hint);
    if (kind === 'blocked') {
      var button = document.createElement('button');
      button.id = 'fieldline-take-over';
      button.textContent = 'Play here';
      button.style.cssText = 'font:600 20px sans-serif;padding:12px 28px;border:0;border-radius:12px;' +
        'background:#4caf50;color:#fff';
      button.addEventListener('click', takeOver);
      box.appendChild(button);
    }
    var status = document.getElementById('status');
    if (status) status.style.display = 'none';
  }

  // This tab stops playing at once: no more frames, no more writes. It
  // reloads once the other tab has the farm (its name is written), so that
  // it then waits in its turn; at the latest after a few seconds.
  function stop() {
    if (Module['fieldlineTab'] === 'stopped') return;
    var wasPlaying = Module['fieldlineTab'] === 'playing';
    Module['fieldlineTab'] = 'stopped';
    if (wasPlaying && Module['fieldlineStarted']) Module['_fieldline_stop']();
    if (releaseLock) { releaseLock(); releaseLock = null; }
    cover('stopped');
    setTimeout(function () { location.reload(); }, 5000);
  }

  // Asked to give the farm up: what this tab played is saved first.
  function handOver() {
    if (Module['fieldlineTab'] !== 'playing') return;
    if (Module['fieldlineStarted']) Module['_fieldline_page_hidden']();
    stop();
  }

  // Stops asking; `keepWaiting` false also gives up the wait for the lock.
  function stopAsking(keepWaiting) {
    if (!asking) return;
    clearInterval(asking.timer);
    if (!keepWaiting) asking.wait.cancel();
    asking = null;
  }

  function announce() {
    if (channel && !leaving && Module['fieldlineTab'] === 'playing') channel.postMessage({ type: 'playing', id: tabId });
  }

  if (channel) {
    channel.onmessage = function (e) {
      var m = e.data;
      if (!m || m.id === tabId) return;
      if (m.type === 'take-over') handOver();
      else if (m.type === 'who-plays') announce();
      else if (m.type === 'playing' && asking) {
        // A live tab plays the farm: this one stops waiting, so it cannot
        // take the farm when that tab reloads.
        stopAsking(false);
        Module['fieldlineTab'] = 'blocked';
        cover('blocked');
      }
    };
  }
  // Another tab took the farm, or wrote its files: never written over unseen.
  window.addEventListener('storage', function (e) {
    if (e.key === null) return;
    var taken = e.key === tabKey && e.newValue !== null && e.newValue !== tabId;
    if (Module['fieldlineTab'] === 'stopped') {
      if (taken) location.reload();  // the other tab has it: wait in turn
      return;
    }
    if (Module['fieldlineTab'] !== 'playing') return;
    if (taken || (e.key.indexOf(prefix) === 0 && ownerName() !== tabId)) stop();
  });

  function play() {
    stopAsking(true);
    claim();
    Module['fieldlineTab'] = 'playing';
    announce();  // a tab waiting meanwhile gives up at once
    var box = document.getElementById('fieldline-tab-cover');
    if (box) box.remove();
    var status = document.getElementById('status');
    if (status) status.style.display = '';
    loadFilesAndStart();
  }

  // Waits for the farm's lock, and holds it while the tab lives. A lock a
  // closed or crashed tab held may take a moment to be let go: only after
  // `patience` ms (0: no limit) is the farm taken to be open elsewhere. The
  // wait's `cancel` gives it up; a lock granted after that is let go at once
  // (the browser may still grant a request aborted just after it was made).
  function requestLock(options, patience, granted, refused) {
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var got = false;
    var wait = { cancelled: false, cancel: function () {
      wait.cancelled = true;
      if (controller && !options.steal) controller.abort();
    } };
    var timer = patience > 0 ? setTimeout(function () { wait.cancel(); refused(); }, patience) : null;
    if (controller && !options.steal) options.signal = controller.signal;
    navigator.locks.request(lockName, options, function () {
      got = true;
      if (timer) clearTimeout(timer);
      if (wait.cancelled) return undefined;
      // The lock is held while the tab lives, whatever the start runs into.
      try { granted(); } catch (e) { console.error('fieldline: the game cannot start', e); }
      return new Promise(function (resolve) { releaseLock = resolve; });
    }).catch(function () {
      if (!got) { if (!wait.cancelled) refused(); return; }
      // Taken from this tab (a tab that could not wait): stop without writing.
      stop();
    });
    return wait;
  }

  function takeOver() {
    var button = document.getElementById('fieldline-take-over');
    if (button) button.disabled = true;
    stopAsking(false);  // the wait below takes its place
    Module['fieldlineTab'] = 'waiting';
    if (channel) channel.postMessage({ type: 'take-over', id: tabId });
    if (!navigator.locks) { play(); return; }
    // The other tab saves and lets go; one that does not answer (frozen) loses the lock.
    requestLock({}, 3000, play, function () { requestLock({ steal: true }, 0, play, function () { cover('blocked'); }); });
  }

  function acquireThenStart() {
    if (!navigator.locks) {
      // No Web Locks (a page over plain http): the tab opened last plays, and
      // the one before sees the name change and stops.
      play();
      return;
    }
    var refused = function () {
      Module['fieldlineTab'] = 'blocked';
      cover('blocked');
    };
    if (!channel) {
      // No one to ask: after a moment the farm is taken to be open elsewhere.
      requestLock({}, 2000, play, refused);
      return;
    }
    var ask = function () {
      asked++;
      channel.postMessage({ type: 'who-plays', id: tabId });
      if (asked === askBeforeCover && Module['fieldlineTab'] === 'waiting') refused();
    };
    // A lock is never granted within this call: `asking` is in place first.
    asking = { wait: requestLock({}, 0, play, function () {}), timer: setInterval(ask, askEveryMs) };
    ask();
  }

  // ---- the files into the data folder, then the game ----
  // Fills the data folder from the page storage, then starts the game.
  function loadFilesAndStart() {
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
  }

  // Called by main(): the farm's lock first, then the files and the game.
  Module['fieldlineLoadAndStart'] = acquireThenStart;

  // ---- leaving the page and coming back; the sound ----
  // Leaving the page saves; a page restored from the back-forward cache resumes.
  var hide = function () { if (Module['fieldlineStarted']) Module['_fieldline_page_hidden'](); };
  var show = function () {
    if (Module['fieldlineStarted'] && Module['fieldlineTab'] === 'playing') Module['_fieldline_page_shown']();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hide(); else show();
  });
  // A page being put away no longer answers for the farm: its lock may
  // outlive it a moment, and the page that replaces it then waits for it.
  window.addEventListener('pagehide', function () { leaving = true; hide(); });
  window.addEventListener('beforeunload', hide);
  window.addEventListener('pageshow', function (e) {
    leaving = false;
    if (e.persisted && document.visibilityState !== 'hidden') show();
  });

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

  // ---- read-only hooks ----
  // Read-only hooks: the game's state as a JSON string, the frame times, and
  // where a named target ("site 0 unlock") is on the page in CSS pixels.
  Module['fieldlineState'] = function () {
    return UTF8ToString(Module['_fieldline_state_json']());
  };
  // This tab and the farm: 'waiting', 'blocked', 'playing' or 'stopped', the
  // cover's words, and how often it asked who plays the farm.
  Module['fieldlineTabState'] = function () {
    var message = document.getElementById('fieldline-tab-message');
    return { tab: Module['fieldlineTab'], message: message ? message.textContent : null, asked: asked };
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
    return JSON.parse(UTF8ToString(Module['_fieldline_target_point'](allocateUTF8(String(name)))));
  };
})();
