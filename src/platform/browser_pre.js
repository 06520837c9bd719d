// The platform's start-up in the browser build (linked with --pre-js), before the game's main.
//
// Persistent files: the game keeps its data under $XDG_DATA_HOME/garage-racer (the settings
// database, as on the desktop). Here that folder is backed by the page's IndexedDB storage: its
// files are loaded before main runs, and Module.grPersistFiles (called by PersistFiles after the
// settings are flushed) writes them back. Without IndexedDB, or when the browser refuses, the
// folder lives in memory for the visit and the game plays on.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].unshift(function () {
  var root = '/data';
  var folder = root + '/garage-racer';
  ENV['XDG_DATA_HOME'] = root;
  FS.mkdirTree(folder);
  var warned = false;
  function warn(what, error) {
    if (warned) return;
    warned = true;
    err('settings: ' + what + ' (' + (error && error.message || error) + '); they are kept for this visit only');
  }
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    warn("the browser's storage cannot be used", e);
    return;
  }
  var busy = false, again = false;
  Module['grPersistedCount'] = 0;  // write-backs done, for the page and its tests
  Module['grPersistFiles'] = function () {
    if (busy) {
      again = true;  // one more write-back once the running one is done
      return;
    }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) warn("the browser's storage refused them", error);
      else Module['grPersistedCount']++;
      if (again) {
        again = false;
        Module['grPersistFiles']();
      }
    });
  };
  addRunDependency('gr-persistent-files');
  FS.syncfs(true, function (error) {
    if (error) warn("the browser's storage cannot be read", error);
    removeRunDependency('gr-persistent-files');
  });
});
