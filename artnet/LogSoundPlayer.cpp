/*
 * Defines the interface's virtual destructor, which has nothing to release.
 */
#include "LogSoundPlayer.h"

LogSoundPlayer::~LogSoundPlayer() = default;
