#pragma once
// The start sound, "start.wav" beside the program or in its data folder,
// played in the background through the desktop's event-sound service.

#include <QString>

// The file that would be played; empty when there is none.
QString StartSoundPath();
// Starts playing and returns at once; silent when the file or the sound
// service is missing.
void PlayStartSound();
