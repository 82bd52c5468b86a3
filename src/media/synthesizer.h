#pragma once
// A synthesizer with its SoundFont loaded. Loading a SoundFont takes a while
// (seconds for a large one), so a closed device hands its synthesizer back and
// the next piece, a repeat above all, starts at once.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

class CSynthesizer {
public:
    static constexpr double kSampleRate = 44100.0;
    // Larger SoundFonts are not loaded: the synthesizer holds every sample in memory.
    static constexpr std::uint64_t kMaxSoundFontFileSize = std::uint64_t(2) << 30;

    // Null when the file is no SoundFont or cannot be loaded.
    static std::unique_ptr<CSynthesizer> Load(const QString& soundFont);
    ~CSynthesizer();
    CSynthesizer(const CSynthesizer&) = delete;
    CSynthesizer& operator=(const CSynthesizer&) = delete;

    // Loaded from this file, and the file has not changed since.
    bool Serves(const QString& soundFont) const;
    // Silence and the state of a new synthesizer, for the next piece.
    void Reset();
    fluid_synth_t* Synth() const { return m_pSynth; }

private:
    CSynthesizer() = default;

    fluid_settings_t* m_pSettings = nullptr;
    fluid_synth_t* m_pSynth = nullptr;
    QString m_strSoundFont;
    QDateTime m_modified;
    qint64 m_nSize = -1;
};
