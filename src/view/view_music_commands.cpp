// Background music: one piece from a MIDI file, once or over and over, while
// the user works. The music file is the user's, kept in the profile, not in the
// document; opening or starting another document leaves the music alone.

#include <QDir>
#include <QFileDialog>
#include <QProcess>

#include "document/kivelon_doc.h"
#include "media/desktop_mixer.h"
#include "media/music_log.h"
#include "media/music_player.h"
#include "media/music_settings.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "view/kivelon_view.h"

void CKivelonView::BuildMusicCommands()
{
    OnCommand(ID_MUSIC_PLAY, [this](int) { OnMusicPlay(); });
    OnUpdate(ID_MUSIC_PLAY, [this](CCmdUI* ui) { ui->Enable(m_bMusicAvailable && !m_bPlaying); });
    OnCommand(ID_MUSIC_STOP, [this](int) { OnMusicStop(); });
    OnUpdate(ID_MUSIC_STOP, [this](CCmdUI* ui) { ui->Enable(m_bPlaying); });
    // Takes effect at the next end of the piece.
    OnCommand(ID_MUSIC_REPEAT, [this](int) { m_bRepeat = !m_bRepeat; });
    OnUpdate(ID_MUSIC_REPEAT, [this](CCmdUI* ui) {
        ui->Enable(m_bMusicAvailable);
        ui->SetCheck(m_bRepeat ? 1 : 0);
    });
    OnCommand(ID_MUSIC_SELECT, [this](int) { OnMusicSelect(); });
    OnUpdate(ID_MUSIC_SELECT, [](CCmdUI* ui) { ui->Enable(true); });
    OnCommand(ID_MUSIC_VOLUME, [this](int) { OnMusicVolume(); });
    OnUpdate(ID_MUSIC_VOLUME, [](CCmdUI* ui) { ui->Enable(true); });
}

void CKivelonView::LoadMusicFile()
{
    const QString music = GetProfileString(profile::kSettings, music::kMusicFile);
    if (music.isEmpty())
        return;
    m_strMusicPath = music;
    m_pDocument->SetMusicFile(music);
    m_bMusicAvailable = TRUE;
}

void CKivelonView::OnMusicPlay()
{
    if (!m_bMusicAvailable || m_bPlaying)
        return;
    m_bPlaying = TRUE;
    if (!m_pPlayer) {
        m_pPlayer = new CMusicPlayer(m_pfnMakeAudioOutput, this);
        connect(m_pPlayer, &CMusicPlayer::notify, this, &CKivelonView::OnMusicNotify);
    }
    Status why;
    m_wDeviceID = m_pPlayer->Play(m_strMusicPath, &why);
    if (m_wDeviceID == 0)
        m_bPlaying = FALSE;
    if (!why.Ok())
        ShowStatusMessage(why.Message());
}

void CKivelonView::OnMusicStop()
{
    if (!m_bPlaying)
        return;
    m_bPlaying = FALSE;
    // Closed, not paused: the next play starts from the beginning.
    if (m_pPlayer)
        m_pPlayer->Close(m_wDeviceID);
    m_wDeviceID = 0;
}

void CKivelonView::OnMusicNotify(int code, UINT)
{
    if (code != MCI_NOTIFY_SUCCESSFUL)
        return;
    OnMusicStop();
    if (m_bRepeat)
        OnMusicPlay();
    // The end of a piece comes from the player, not from a command.
    emit commandStatesChanged();
}

void CKivelonView::OnMusicSelect()
{
    const QString folder = MusicChooserFolder(GetProfileString(profile::kInstSet, profile::kMusicDir), QDir::currentPath());
    QString path;
    if (m_pfnChooseMusic) {
        path = m_pfnChooseMusic(folder);
    } else {
        QFileDialog dlg(this, QStringLiteral("ﾊﾞｯｸﾐｭｰｼﾞｯｸの選択"), folder,
                        QStringLiteral("MIDI ﾌｧｲﾙ (*.mid *.rmi *.MID *.RMI)"));
        dlg.setObjectName(QStringLiteral("musicChooser"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return;
    m_strMusicPath = path;
    m_pDocument->SetMusicFile(path);
    // Remembered at once, for the next start, whether or not anything is saved.
    WriteProfileString(profile::kSettings, music::kMusicFile, path);
    FlushProfile();
    m_bMusicAvailable = TRUE;
    // A new piece chosen while one plays starts at once.
    if (m_bPlaying) {
        OnMusicStop();
        OnMusicPlay();
    }
}

void CKivelonView::OnMusicVolume()
{
    const std::optional<MixerProgram> mixer = FindMixer();
    if (!mixer) {
        AfxMessageBox(QStringLiteral("音量を調整するﾐｷｻｰがｲﾝｽﾄｰﾙされていません。\n"
                                     "pavucontrol などをｲﾝｽﾄｰﾙしてください。"),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A program and its arguments, never a command line.
    const bool started = m_pfnStartProgram ? m_pfnStartProgram(mixer->program, mixer->arguments)
                                           : QProcess::startDetached(mixer->program, mixer->arguments);
    if (!started)
        qCWarning(lcMusic) << "the mixer" << mixer->program << "did not start";
}
