#pragma once
// Offline outputs that outlive the devices using them, so a test can look at an
// output after its device closed, or render on a thread of its own while the
// device closes.

#include <memory>
#include <vector>

#include "media/offline_audio_output.h"

class COfflineOutputs {
public:
    // What the next outputs do when opened and started.
    bool m_bAvailable = true;
    bool m_bStartable = true;

    AudioOutputFactory Factory()
    {
        return [this]() -> std::unique_ptr<CAudioOutput> {
            auto output = std::make_shared<COfflineAudioOutput>();
            output->m_bAvailable = m_bAvailable;
            output->m_bStartable = m_bStartable;
            m_made.push_back(output);
            return std::make_unique<CShared>(output);
        };
    }
    int Count() const { return int(m_made.size()); }
    COfflineAudioOutput* Last() const { return m_made.empty() ? nullptr : m_made.back().get(); }
    std::shared_ptr<COfflineAudioOutput> Share(int i) const { return m_made.at(std::size_t(i)); }

private:
    class CShared : public CAudioOutput {
    public:
        explicit CShared(std::shared_ptr<COfflineAudioOutput> output) : m_output(std::move(output)) {}
        bool Open(double rate, CAudioSource* source) override { return m_output->Open(rate, source); }
        bool Start() override { return m_output->Start(); }
        void Close() override { m_output->Close(); }

    private:
        std::shared_ptr<COfflineAudioOutput> m_output;
    };
    std::vector<std::shared_ptr<COfflineAudioOutput>> m_made;
};
