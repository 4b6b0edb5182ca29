// Before main(): the data folder is mounted on IndexedDB and filled from it, so the preferences the
// game reads at its start are the ones it saved last time.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tumbleron-data');
  FS.syncfs(true, function(err) {
    if (err) console.error('tumbleron: could not read the saved preferences from IndexedDB: ' + err);
    removeRunDependency('tumbleron-data');
  });
});
