// The platform's JavaScript side in the browser build (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio and event code calls these runtime helpers from its inline JavaScript, where the
  // linker cannot see them.
  gr_browser_keep__deps: ['$autoResumeAudioContext', '$dynCall'],
  gr_browser_keep: function() {},
});
