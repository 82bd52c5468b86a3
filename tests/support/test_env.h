#pragma once
// Test helpers: a private home and profile per test process, paths to shared
// inputs, and answering message boxes.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/message_box.h"

// Folder of the shared test inputs (BMP suite, compound files, texts, MIDI).
QString TestDataPath(const QString& relative);
// The kivelon program under test.
QString KivelonBinary();
QString SourcePath(const QString& relative);
// A fresh temporary folder for this test, removed at process exit.
QString TempDir();
// Clears the profile file so each test starts from an empty profile.
void ResetProfile();

// Records messages and answers them with a fixed reply while alive.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int reply = IDOK);
    ~MessageBoxRecorder();
    QStringList messages;
    int reply;

private:
    MessageBoxHandler m_previous;
};
