#pragma once

#include <QString>

// The eleven classroom sound effects, numbered 1 to 11, played through the engine's sound-file
// playout: heard on this side only, mixed with the microphone. GUI thread.
class LuSoundEffect {
public:
    // Plays effect 1 to 11 from the folder "sounds" beside the program; any other number plays
    // nothing (the number may come from a courseware page).
    static void play(int number);
    // Hands one file to the engine wrapper.
    static void playFile(int number, const QString& path);
    // Stops the sound that is playing.
    static void stop();
    // The effect's file relative to the program's folder; empty for a number outside 1 to 11.
    static QString fileName(int number);
};
