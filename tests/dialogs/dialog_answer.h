#pragma once
// Answers the template dialogs that open while alive: the script runs in the
// dialog's own loop, as a user would act on it. A dialog the script leaves open
// is cancelled, so a faulty test fails instead of hanging.

#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "dialogs/dialog_base.h"

class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(CDialogBase&)> script) : m_script(std::move(script))
    {
        m_previous = CDialogBase::SetShowHook([this](CDialogBase& dialog) {
            ++shown;
            // As on a desktop, the dialog that opens has the keyboard.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            m_script(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog.EndDialog(IDCANCEL);
            }
        });
    }
    ~DialogAnswer() { CDialogBase::SetShowHook(std::move(m_previous)); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    int shown = 0;

private:
    std::function<void(CDialogBase&)> m_script;
    CDialogBase::ShowHook m_previous;
};
