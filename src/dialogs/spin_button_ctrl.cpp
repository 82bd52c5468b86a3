/*
 * Keeps a position within a range and moves it by one per arrow click, repeating while the arrow
 * is held. With SetBuddyInt on and a buddy set, the buddy's text is the position that counts: Step
 * reads it, clamps it, moves and writes it back.
 */
#include "dialogs/spin_button_ctrl.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent)
{
    auto arrow = [this](Qt::ArrowType type, int direction) {
        auto* b = new QToolButton(this);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        return b;
    };
    m_pUp = arrow(Qt::UpArrow, 1);
    m_pDown = arrow(Qt::DownArrow, -1);
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nPos = Clamp(m_nPos);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_nLower;
    upper = m_nUpper;
}

int CSpinButtonCtrl::Clamp(int pos) const
{
    // The range may run downwards, but std::clamp needs its lower bound first.
    return std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

int CSpinButtonCtrl::SetPos(int pos)
{
    int old = m_nPos;
    m_nPos = Clamp(pos);
    if (m_bSetBuddyInt && m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
    return old;
}

int CSpinButtonCtrl::GetPos() const
{
    if (m_bSetBuddyInt && m_pBuddy)
        return std::atoi(m_pBuddy->text().toLatin1().constData());
    return m_nPos;
}

void CSpinButtonCtrl::Step(int direction)
{
    // The buddy may have been typed into since the last step.
    int pos = Clamp(GetPos());
    // In a range from 10 to 1 the up arrow goes from 5 to 4. At a limit the position stays, yet
    // posChanged is still emitted.
    int next = Clamp(pos + (m_nUpper >= m_nLower ? direction : -direction));
    SetPos(next);
    emit posChanged(m_nPos);
}

void CSpinButtonCtrl::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    m_pUp->setGeometry(0, 0, width(), half);
    // Takes the odd pixel: a height of 13 splits into 6 and 7.
    m_pDown->setGeometry(0, half, width(), height() - half);
}
