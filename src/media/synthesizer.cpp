#include "media/synthesizer.h"

#include <fluidsynth.h>

#include <QFile>
#include <QFileInfo>

#include "media/music_log.h"

std::unique_ptr<CSynthesizer> CSynthesizer::Load(const QString& soundFont)
{
    RouteSynthesizerLog();
    const QByteArray font = QFile::encodeName(soundFont);
    // The loader takes anything; a file that is no SoundFont must not reach it.
    if (!fluid_is_soundfont(font.constData())) {
        qCWarning(lcMusic) << "no SoundFont at" << soundFont;
        return nullptr;
    }
    std::unique_ptr<CSynthesizer> s(new CSynthesizer);
    s->m_pSettings = new_fluid_settings();
    if (!s->m_pSettings)
        return nullptr;
    fluid_settings_setnum(s->m_pSettings, "synth.sample-rate", kSampleRate);
    // The player keeps time by the sound rendered, so offline sound has the
    // length it would have in real time.
    fluid_settings_setstr(s->m_pSettings, "player.timing-source", "sample");
    fluid_settings_setint(s->m_pSettings, "synth.lock-memory", 0);
    s->m_pSynth = new_fluid_synth(s->m_pSettings);
    const QFileInfo info(soundFont);
    if (!s->m_pSynth || fluid_synth_sfload(s->m_pSynth, font.constData(), 1) == FLUID_FAILED) {
        qCWarning(lcMusic) << "cannot load the SoundFont" << soundFont;
        return nullptr;
    }
    s->m_strSoundFont = soundFont;
    s->m_modified = info.lastModified();
    s->m_nSize = info.size();
    return s;
}

CSynthesizer::~CSynthesizer()
{
    if (m_pSynth)
        delete_fluid_synth(m_pSynth);
    if (m_pSettings)
        delete_fluid_settings(m_pSettings);
}

bool CSynthesizer::Serves(const QString& soundFont) const
{
    const QFileInfo info(soundFont);
    return soundFont == m_strSoundFont && info.lastModified() == m_modified && info.size() == m_nSize;
}

void CSynthesizer::Reset()
{
    fluid_synth_system_reset(m_pSynth);
}
