// The screen stays on while the game asks it to (the never-sleep setting) and the page is in front: the
// Screen Wake Lock, where the browser has one. A browser drops the lock when the page is hidden; it is
// taken again when the page shows. window.tumbleron.wakeLock says whether it is held.
(function() {
  var wanted = false, lock = null, asking = false;
  function report() { (window.tumbleron = window.tumbleron || {}).wakeLock = !!lock; }
  function drop() {
    if (lock) {
      var held = lock;
      lock = null;
      held.release().catch(function() {});
    }
    report();
  }
  function take() {
    if (!wanted || lock || asking || document.visibilityState !== 'visible') return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    asking = true;
    navigator.wakeLock.request('screen').then(function(held) {
      asking = false;
      lock = held;
      held.addEventListener('release', function() { if (lock === held) lock = null; report(); });
      // Put away or no longer wanted while it was being asked for.
      if (!wanted || document.visibilityState !== 'visible') drop(); else report();
    }, function(e) {
      asking = false;
      console.log('tumbleron: the screen may sleep: no wake lock (' + e + ')');
      report();
    });
  }
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'visible') take(); else drop();
  });
  Module['tumbleronKeepAwake'] = function(on) {
    wanted = !!on;
    if (wanted) take(); else drop();
  };
})();
