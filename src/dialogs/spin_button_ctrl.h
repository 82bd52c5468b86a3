#pragma once
// The up-down control: two arrow buttons that step a position within a range,
// and show it in a buddy edit when asked to.

#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    // The up arrow steps towards upper, which may be below lower.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Held within the range; returns the previous position.
    int SetPos(int pos);
    // With a buddy that shows the position, the number its text starts with.
    int GetPos() const;

    void SetBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    QLineEdit* GetBuddy() const { return m_pBuddy; }
    // Whether a new position is written into the buddy as "%d".
    void SetBuddyInt(bool set) { m_bSetBuddyInt = set; }

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

signals:
    // After an arrow moved the position.
    void posChanged(int pos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Step(int direction);
    int Clamp(int pos) const;

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    bool m_bSetBuddyInt = false;
    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};
