// Before main(): the data folder is mounted on IndexedDB and filled from it, so the preferences the
// game reads at its start are the ones it saved last time. The copy of the preferences in localStorage
// is written at every save, IndexedDB's some time later: where there is one, it is the newer.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tumbleron-data');
  FS.syncfs(true, function(err) {
    if (err) console.error('tumbleron: could not read the saved preferences from IndexedDB: ' + err);
    try {
      var text = localStorage.getItem('tumbleron:/data/prefs.json');
      if (text !== null) {
        var bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
        FS.writeFile('/data/prefs.json', bytes);
      }
    } catch (e) {
      console.error('tumbleron: could not read the saved preferences from localStorage: ' + e);
    }
    removeRunDependency('tumbleron-data');
  });
});
