#pragma once

#include <QString>

// Plays the sound that belongs to a kind of Art-Net log message. The log model only talks to
// this interface, so it stays free of the audio library and tests can record what was played.
class LogSoundPlayer
{
public:
    virtual ~LogSoundPlayer();

    // The sound file of a kind (0..3); an empty name means silence for that kind.
    virtual void setSound(int kind, const QString& fileName) = 0;
    // Plays the sound of a kind (0..3), or nothing when it has none.
    virtual void play(int kind) = 0;
};
