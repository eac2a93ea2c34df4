#pragma once

#include "LogSoundPlayer.h"

#include <QSound>
#include <QString>
#include <array>
#include <memory>

// Plays the Art-Net log sounds through Qt Multimedia. Without an audio output it stays silent and
// says so once in the debug log.
class QSoundLogPlayer : public LogSoundPlayer
{
public:
    QSoundLogPlayer();
    ~QSoundLogPlayer() override;

    void setSound(int kind, const QString& fileName) override;
    void play(int kind) override;

private:
    bool hasAudioOutput();

    std::array<QString, 4> m_files;
    // Made on first play, so a silent machine never opens the audio system for them.
    std::array<std::unique_ptr<QSound>, 4> m_sounds;
    bool m_outputChecked = false;
    bool m_hasOutput = false;
};
