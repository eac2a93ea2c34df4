/*
 * Keeps one file name per sound kind and builds the QSound for it only when that kind is first
 * played. Whether there is an output device is asked once, at the first play of a kind that has a
 * file name, and the answer is kept for the life of the object.
 */
#include "QSoundLogPlayer.h"

#include <QAudioDeviceInfo>
#include <QDebug>
#include <algorithm>

QSoundLogPlayer::QSoundLogPlayer() = default;

QSoundLogPlayer::~QSoundLogPlayer() = default;

void QSoundLogPlayer::setSound(int kind, const QString& fileName)
{
    if (kind < 0 || kind >= int(m_files.size()))
        return;
    m_files[size_t(kind)] = fileName;
    // Drops the sound built from the previous name; play() would otherwise go on using it and
    // never look at the new name.
    m_sounds[size_t(kind)].reset();
}

void QSoundLogPlayer::play(int kind)
{
    // An empty name is the configured silence.
    if (kind < 0 || kind >= int(m_files.size()) || m_files[size_t(kind)].isEmpty())
        return;
    if (!hasAudioOutput())
        return;
    std::unique_ptr<QSound>& sound = m_sounds[size_t(kind)];
    if (!sound)
        sound = std::make_unique<QSound>(m_files[size_t(kind)]);
    sound->play();
}

bool QSoundLogPlayer::hasAudioOutput()
{
    if (!m_outputChecked) {
        m_outputChecked = true;
        // Without a sound server the backend still lists one device, a null one.
        const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        m_hasOutput = std::any_of(devices.cbegin(), devices.cend(),
                                  [](const QAudioDeviceInfo& device) { return !device.isNull(); });
        if (!m_hasOutput)
            qDebug() << "no audio output device, the Art-Net log plays no sounds";
    }
    return m_hasOutput;
}
