#pragma once
// Plays MIDI files in the background. Each Play opens a device of its own,
// known by a number that is never 0; the natural end of its piece is told with
// notify, on this object's thread, unless the device was closed before.

#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "media/audio_output.h"
#include "platform/status.h"
#include "platform/win_types.h"

class CMusicDevice;
class CSynthesizer;

// The code notify gives for a piece that played to its end.
inline constexpr int MCI_NOTIFY_SUCCESSFUL = 1;

class CMusicPlayer : public QObject {
    Q_OBJECT
public:
    // Without a factory the sound goes to the system's output.
    explicit CMusicPlayer(AudioOutputFactory makeOutput = {}, QObject* parent = nullptr);
    // Closes every device still open.
    ~CMusicPlayer() override;

    // Opens the file, checks that there is an output and starts the piece.
    // Returns the device, or 0: for a file that cannot be read or is no MIDI
    // file with *why saying so, silently for a missing output or SoundFont,
    // with a message when the piece does not start.
    UINT Play(const QString& path, Status* why = nullptr);
    BOOL Close(UINT device);

signals:
    void notify(int code, UINT device);

private:
    void OnEnd(UINT device);

    AudioOutputFactory m_makeOutput;
    std::map<UINT, std::unique_ptr<CMusicDevice>> m_devices;
    // The synthesizer of the last device closed, SoundFont loaded, for the next.
    std::unique_ptr<CSynthesizer> m_pSpare;
    UINT m_nLastDevice = 0;
};
