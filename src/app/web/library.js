// JavaScript the game's code links against. SDL's web audio calls autoResumeAudioContext (which
// resumes the audio once the first tap or key unlocked it) and dynCall from its own JavaScript,
// so they must be linked in; depending on them here does that.
mergeInto(LibraryManager.library, {
  busload_web_link_audio__deps: ["$autoResumeAudioContext", "$dynCall"],
  busload_web_link_audio: function () {},
});
