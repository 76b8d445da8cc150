#pragma once
// RegisterMediaScriptFeatures(runner);   // from RegisterScriptFeatures
//
// What the automation script sees of videos, and a wait that lets real time pass:
//   await PATH shown|hidden|gone [SECONDS]   run frames, letting the network and the workers
//       move (a millisecond of real time each), until the object at PATH is shown, hidden, or
//       no more (its scene unloaded); fails after SECONDS of real time (default 30).
// `dump` adds "video playing 2.50 s, 75 frames" to a player and "texture 1920x1080" to a
// picture surface that holds one.
class ScriptRunner;

void RegisterMediaScriptFeatures(ScriptRunner& runner);
