#include "media/music_player.h"

#include "media/midi_file.h"
#include "media/music_device.h"
#include "media/music_log.h"
#include "media/music_settings.h"
#include "media/synthesizer.h"
#include "platform/message_box.h"

CMusicPlayer::CMusicPlayer(AudioOutputFactory makeOutput, QObject* parent)
    : QObject(parent), m_makeOutput(makeOutput ? std::move(makeOutput) : AudioOutputFactory(MakeSystemAudioOutput))
{
}

CMusicPlayer::~CMusicPlayer()
{
    // Each close waits for its output's thread, so none is left behind.
    m_devices.clear();
    m_pSpare.reset();
}

UINT CMusicPlayer::Play(const QString& path, Status* why)
{
    MidiSong song;
    if (Status s = ReadMidiFile(path, &song); !s.Ok()) {
        qCWarning(lcMusic).noquote() << s.Message();
        if (why)
            *why = s;
        return 0;
    }
    if (song.damaged)
        qCWarning(lcMusic) << path << "is damaged; it plays up to the damage";

    UINT id = m_nLastDevice + 1;
    while (id == 0 || m_devices.count(id))
        ++id;
    auto device = std::make_unique<CMusicDevice>([this, id] {
        // On the output's thread; the device is closed, and its thread gone,
        // before this object is.
        QMetaObject::invokeMethod(
            this, [this, id] { OnEnd(id); }, Qt::QueuedConnection);
    });
    const QString soundFont = MusicSoundFont();
    std::unique_ptr<CSynthesizer> synth =
        m_pSpare && m_pSpare->Serves(soundFont) ? std::move(m_pSpare) : CSynthesizer::Load(soundFont);
    if (!synth)
        return 0;
    if (!device->OpenOutput(m_makeOutput(), std::move(synth))) {
        m_pSpare = device->Close();
        return 0;
    }
    if (!device->Start(song)) {
        m_pSpare = device->Close();
        AfxMessageBox(QStringLiteral("ＭＩＤＩが使用できないか、他で使用中です。"), MB_OK);
        return 0;
    }
    m_nLastDevice = id;
    m_devices.emplace(id, std::move(device));
    return id;
}

BOOL CMusicPlayer::Close(UINT device)
{
    const auto it = m_devices.find(device);
    if (it == m_devices.end())
        return TRUE;
    m_pSpare = it->second->Close();
    m_devices.erase(it);
    return TRUE;
}

void CMusicPlayer::OnEnd(UINT device)
{
    // The end of a piece that was stopped meanwhile means nothing any more.
    if (m_devices.count(device))
        emit notify(MCI_NOTIFY_SUCCESSFUL, device);
}
